// Scene-file readers for the engine's components.

#include "engine/animation/Animation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/ComponentRegistry.h"
#include "engine/resources/JsonText.h"
#include "engine/ui/Ui.h"

namespace engine {

namespace {

void ReadRectTransform(RectTransform& c, PropertyReader& r) {
    Vector2 anchor = c.anchorMin;
    // The shorthand is applied before anchorMin and anchorMax, so a file that gives both forms
    // ends with the specific ones.
    if (r.Has("anchor")) {
        r.Read("anchor", anchor);
        c.SetAnchor(anchor);
    }
    r.Read("anchorMin", c.anchorMin);
    r.Read("anchorMax", c.anchorMax);
    r.Read("pivot", c.pivot);
    r.Read("sizeDelta", c.sizeDelta);
}

void ReadCanvas(Canvas& c, PropertyReader& r) {
    r.Read("sortOrder", c.sortOrder);
    r.Read("designHeight", c.designHeight);
    // The test looks at the component's value, whether it came from the file or was there before.
    // Zero is refused here but accepted for designWidth.
    if (c.designHeight <= 0) r.FailField("designHeight", "must be above 0");
    r.Read("designWidth", c.designWidth);
    if (c.designWidth < 0) r.FailField("designWidth", "must not be negative");
}

void ReadText(Text& c, PropertyReader& r) {
    r.Read("text", c.text);
    r.Read("fontSize", c.fontSize);
    r.Read("color", c.color);
    r.ReadEnum("alignment", c.alignment,
               {{"UpperLeft", TextAlignment::UpperLeft},
                {"UpperCenter", TextAlignment::UpperCenter},
                {"UpperRight", TextAlignment::UpperRight},
                {"MiddleLeft", TextAlignment::MiddleLeft},
                {"MiddleCenter", TextAlignment::MiddleCenter},
                {"MiddleRight", TextAlignment::MiddleRight},
                {"LowerLeft", TextAlignment::LowerLeft},
                {"LowerCenter", TextAlignment::LowerCenter},
                {"LowerRight", TextAlignment::LowerRight}});
    r.Read("font", c.font);
    r.Read("outlineWidth", c.outlineWidth);
    r.Read("outlineColor", c.outlineColor);
    r.Read("raycastTarget", c.raycastTarget);
}

void ReadImage(Image& c, PropertyReader& r) {
    r.Read("color", c.color);
    r.Read("sprite", c.sprite);
    float fill = c.fillAmount;
    r.Read("fillAmount", fill);
    // Both ends are allowed: 0 and 1 pass, 1.2 fails. A value out of range is still stored, and
    // the failure is left in the reader.
    if (fill < 0 || fill > 1) r.FailField("fillAmount", "must be between 0 and 1");
    c.fillAmount = fill;
    r.ReadEnum(
        "fillMethod", c.fillMethod,
        {{"None", FillMethod::None}, {"Horizontal", FillMethod::Horizontal}, {"Radial", FillMethod::Radial}});
    r.Read("raycastTarget", c.raycastTarget);
    r.Read("cornerRadius", c.cornerRadius);
    r.Read("material", c.material);
}

void ReadButton(Button& c, PropertyReader& r) {
    r.Read("interactable", c.interactable);
}

void ReadBoxCollider(BoxCollider& c, PropertyReader& r) {
    r.Read("center", c.center);
    r.Read("size", c.size);
}

void ReadCamera(Camera& c, PropertyReader& r) {
    r.Read("fieldOfView", c.fieldOfView);
    r.Read("nearClip", c.nearClip);
    r.Read("farClip", c.farClip);
    r.Read("orthographic", c.orthographic);
    r.Read("orthographicSize", c.orthographicSize);
    r.Read("isMain", c.isMain);
    // Tested once both planes are read, because a file may give just one of them: nearClip 5
    // against a kept farClip of 3 fails. The r.Ok() guard leaves an earlier read error as the one
    // reported.
    if (r.Ok() && !(c.nearClip > 0 && c.farClip > c.nearClip)) r.Fail("needs 0 < nearClip < farClip");
}

void ReadMeshRenderer(MeshRenderer& c, PropertyReader& r) {
    // Without the field the mesh kind stays as it was, so a template's mesh survives on its copy.
    if (r.Has("mesh")) {
        std::string mesh;
        r.Read("mesh", mesh);
        if (mesh == "Box") {
            c.mesh = MeshKind::Box;
        } else if (mesh == "Quad") {
            c.mesh = MeshKind::Quad;
        } else {
            // Any other text is taken as a resource name, with no check here that it exists. The
            // comparison is exact, so "box" becomes a Named mesh and not the cube.
            c.mesh = MeshKind::Named;
            c.meshName = mesh;
        }
    }
    r.Read("material", c.material);
    r.Read("sortingOrder", c.sortingOrder);
    r.Read("textureOffset", c.textureOffset);
    r.Read("overrides", c.overrides);
}

// A key is [time, value]: value a number for a Float track, [x, y, z] for the others.
bool ReadKeys(const nlohmann::json& keys, AnimationTrack& track, std::string& error) {
    if (!keys.is_array()) {
        error = std::string("\"keys\" must be an array, not ") + JsonKindName(keys);
        return false;
    }
    // Starts below zero so that a first key at time 0 passes the order test.
    float last = -1;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const nlohmann::json& k = keys[i];
        std::string where = "key " + std::to_string(i);
        // The shape is checked before the values are fetched: indexing past the end of a const
        // array is undefined, and get<float>() on a wrong type throws, which a build without
        // exceptions cannot handle.
        if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
            error = where + " must be [time, value]";
            return false;
        }
        Keyframe key;
        key.time = k[0].get<float>();
        const nlohmann::json& v = k[1];
        if (track.kind == TrackKind::Float) {
            if (!v.is_number()) {
                error = where + ": the value of a float track must be a number";
                return false;
            }
            // A float track uses x alone; y and z stay 0.
            key.value = {v.get<float>(), 0, 0};
        } else {
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
                !v[2].is_number()) {
                error = where + ": the value must be [x, y, z]";
                return false;
            }
            key.value = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
        }
        // Equal times are accepted: 0, 0.5, 0.5, 1 passes, while 0, 0.5, 0.4 fails at key 2,
        // counting from 0.
        if (key.time < last) {
            error = where + ": keys must be in time order";
            return false;
        }
        last = key.time;
        track.keys.push_back(key);
    }
    return true;
}

// Reads one track in two stages: first the plain fields, then the keys, whose expected form
// depends on the kind settled before. On failure the track may be partly filled, so the caller
// drops it.
bool ReadTrack(PropertyReader& r, AnimationTrack& track, std::string& error) {
    r.Read("path", track.path);
    r.Read("property", track.property);
    r.Skip("component");  // names the component the property belongs to; the property decides
    // The kind when the file gives none: a property implies Float. LocalPosition is just a
    // starting value for a track without a property, and the hasKind test below refuses it unless
    // the file names a kind. An explicit kind wins over the implied one, even when a property is
    // present.
    track.kind = track.property.empty() ? TrackKind::LocalPosition : TrackKind::Float;
    bool hasKind = r.Has("kind");
    r.ReadEnum("kind", track.kind,
               {{"LocalPosition", TrackKind::LocalPosition},
                {"LocalScale", TrackKind::LocalScale},
                {"Float", TrackKind::Float}});
    const nlohmann::json* keys = r.Take("keys");
    // Comes after the reads, Skip and Take above, so that the fields they handle are not counted
    // as unread.
    r.RejectUnread();
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (!hasKind && track.property.empty()) {
        error = "a track needs a \"kind\" (LocalPosition, LocalScale) or a float \"property\"";
        return false;
    }
    // Reached when the file says "Float" outright but gives no property to drive.
    if (track.kind == TrackKind::Float && track.property.empty()) {
        error = "a Float track needs a \"property\"";
        return false;
    }
    if (!keys) {
        error = "a track needs \"keys\"";
        return false;
    }
    return ReadKeys(*keys, track, error);
}

// Fills a fresh clip and returns false with a one-line reason at the first problem. Once the name
// is known, messages begin with it, since an Animation may hold several clips.
bool ReadClip(PropertyReader& r, AnimationClip& clip, std::string& error) {
    r.Read("name", clip.name);
    r.Read("length", clip.length);
    r.Read("endEvent", clip.endEvent);
    const nlohmann::json* events = r.Take("events");
    const nlohmann::json* tracks = r.Take("tracks");
    r.RejectUnread();
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (clip.name.empty()) {
        error = "a clip needs a \"name\"";
        return false;
    }
    std::string where = "clip \"" + clip.name + "\": ";
    // Written as a negation so that a NaN would fail too. The event test below relies on a
    // positive length.
    if (!(clip.length > 0)) {
        error = where + "\"length\" must be above 0";
        return false;
    }
    // Events in the editor style: only one, at the clip's end, which becomes the end event.
    if (events) {
        if (!events->is_array()) {
            error = where + "\"events\" must be an array";
            return false;
        }
        for (const nlohmann::json& e : *events) {
            PropertyReader er = r.Nested(e);
            // An event without a time keeps -1, which lies before any clip's end and so fails the
            // test below.
            float time = -1;
            std::string function;
            er.Read("time", time);
            er.Read("function", function);
            er.RejectUnread();
            if (!e.is_object() || !er.Ok() || function.empty()) {
                error = where + "an event is {\"time\": seconds, \"function\": name}" +
                        (er.Ok() ? std::string() : " (" + er.Error() + ")");
                return false;
            }
            // The tolerance absorbs rounding in exported times: for a length of 1.5, 1.49995
            // passes and 1.4 fails. A non-empty endEvent means the file set that field or an
            // earlier event filled it, so a second source is refused.
            if (time < clip.length - 1e-4f || !clip.endEvent.empty()) {
                error = where + "only one event, at the clip's end, is supported";
                return false;
            }
            clip.endEvent = function;
        }
    }
    if (tracks) {
        if (!tracks->is_array()) {
            error = where + "\"tracks\" must be an array";
            return false;
        }
        for (std::size_t i = 0; i < tracks->size(); ++i) {
            const nlohmann::json& t = (*tracks)[i];
            if (!t.is_object()) {
                error = where + "track " + std::to_string(i) + " must be an object";
                return false;
            }
            PropertyReader tr = r.Nested(t);
            AnimationTrack track;
            if (!ReadTrack(tr, track, error)) {
                // Each level puts its place in front of the reason, giving for example: clip
                // "Jump": track 2: key 1: keys must be in time order.
                error = where + "track " + std::to_string(i) + ": " + error;
                return false;
            }
            clip.tracks.push_back(std::move(track));
        }
    }
    return true;
}

// Reads the component's own fields, then merges the file's clips into those it already holds.
// Clips merged before a bad one stay in the component, so a failed read can leave it partly
// changed.
void ReadAnimation(Animation& c, PropertyReader& r) {
    r.Read("clip", c.defaultClip);
    r.Read("playAutomatically", c.playAutomatically);
    const nlohmann::json* clips = r.Take("clips");
    if (clips && r.Ok()) {
        if (!clips->is_array())
            return r.FailField("clips", std::string("must be an array, not ") + JsonKindName(*clips));
        for (std::size_t i = 0; i < clips->size(); ++i) {
            const nlohmann::json& desc = (*clips)[i];
            if (!desc.is_object())
                return r.FailField("clips", "clip " + std::to_string(i) + " must be an object");
            PropertyReader cr = r.Nested(desc);
            // Built apart from the component, so a clip that fails to read never overwrites a good
            // one of the same name.
            AnimationClip clip;
            std::string error;
            if (!ReadClip(cr, clip, error)) return r.FailField("clips", error);
            // The match also covers clips read earlier from the same list: of two with one name,
            // the later wins.
            if (AnimationClip* same = c.GetClip(clip.name))
                *same = std::move(clip);  // a template's clip of that name is replaced
            else
                c.AddClip(std::move(clip));
        }
    }
    // Must follow the merge, since the default may name a clip from this file or one already on
    // the component. An empty default is allowed.
    if (r.Ok() && !c.defaultClip.empty() && !c.GetClip(c.defaultClip))
        r.FailField("clip", "no clip named \"" + c.defaultClip + "\"");
}

}  // namespace

// The strings are the type names that scene files contain, so changing one breaks the files that
// use it. Registering a name again replaces its entry, so a later registration under one of these
// names takes over.
void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.Register<RectTransform>("RectTransform", ReadRectTransform);
    registry.Register<Canvas>("Canvas", ReadCanvas);
    registry.Register<Text>("Text", ReadText);
    registry.Register<Image>("Image", ReadImage);
    registry.Register<Button>("Button", ReadButton);
    registry.Register<BoxCollider>("BoxCollider", ReadBoxCollider);
    registry.Register<Camera>("Camera", ReadCamera);
    registry.Register<MeshRenderer>("MeshRenderer", ReadMeshRenderer);
    registry.Register<Animation>("Animation", ReadAnimation);
}

// Absent fields keep what the material already holds. No shader name is refused here; one the
// renderer does not know draws as unlit.
void ReadMaterial(Material& m, PropertyReader& r) {
    r.Read("name", m.name);
    r.Read("shader", m.shader);
    r.Read("color", m.color);
    r.Read("texture", m.texture);
    r.Read("textureOffset", m.textureOffset);
    r.Read("textureScale", m.textureScale);
    r.Read("alphaBlend", m.alphaBlend);
    r.Read("params", m.params);
}

}  // namespace engine
