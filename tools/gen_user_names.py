#!/usr/bin/env python3
"""Writes the display-name list the game draws a player's leaderboard name from, assets/UserInfo.txt.

Every name is made here from two word lists of our own (an adjective and a noun, joined in upper camel
case), so the list is the same on every run; the names are unique and 3 to 25 letters long, which is
what the backend accepts as a display name.

Layout (what the game's reader expects): the first line opens the list and the last line closes it,
and neither is read; every line between holds one JSON object with the text field "name", followed by
a comma on all but the last. The whole file is also one JSON array.

    tools/gen_user_names.py            writes the file
    tools/gen_user_names.py --check    fails when the file on disk differs from what it would write
"""
import json
import os
import random
import sys

from generated import write_or_check

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "UserInfo.txt")
COUNT = 600

ADJECTIVES = """
Amber Arctic Astral Azure Bold Brave Breezy Bright Brisk Bronze Calm Clever Cobalt Copper Coral Cosmic
Crimson Crystal Daring Dashing Dusty Eager Electric Emerald Fancy Fearless Fiery Frosty Gentle Gilded
Glowing Golden Grand Happy Hasty Hidden Honest Humble Icy Indigo Jade Jolly Keen Kind Lively Lucky
Lunar Mellow Merry Mighty Misty Modest Noble Nimble Olive Orbital Polar Proud Quick Quiet Rapid Rocky
Royal Ruby Rusty Sandy Scarlet Secret Silent Silver Sleepy Snowy Solar Sonic Speedy Spicy Steady Stormy
Sunny Swift Teal Thunder Tidy Tiny Turbo Velvet Vivid Wild Windy Witty Zesty
""".split()

NOUNS = """
Acorn Anchor Badger Beacon Bison Boulder Breeze Canyon Cedar Comet Condor Coyote Crane Cricket Dingo
Dolphin Dragon Falcon Ferret Fjord Fox Gecko Geyser Glacier Harbor Hawk Heron Ibis Iguana Jackal Kestrel
Koala Lantern Lemur Lynx Magpie Mammoth Maple Marmot Meadow Meteor Moose Nebula Newt Ocelot Orchid
Osprey Otter Owl Panda Panther Pebble Pelican Pepper Phoenix Pilot Pine Planet Pluto Puffin Quasar
Rabbit Raven Reef Rocket Sparrow Sprout Squid Summit Tiger Toucan Tundra Turtle Voyager Walrus Willow
Wizard Wombat Yak Zebra Zephyr
""".split()


def names():
    pairs = [a + n for a in ADJECTIVES for n in NOUNS]
    pairs = sorted(set(p for p in pairs if 3 <= len(p) <= 25))
    # A fixed seed: the same list on every run.
    random.Random(20261224).shuffle(pairs)
    return pairs[:COUNT]


def render():
    chosen = names()
    lines = ["["]
    for i, name in enumerate(chosen):
        lines.append(json.dumps({"name": name}, separators=(",", ":")) + ("," if i + 1 < len(chosen) else ""))
    lines.append("]")
    return "\n".join(lines) + "\n"


def main():
    return write_or_check({OUT: render()}, "tools/gen_user_names.py")


if __name__ == "__main__":
    sys.exit(main())
