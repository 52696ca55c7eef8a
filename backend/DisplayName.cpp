/*
 * Turns a raw name into the form players see and the key used for comparison, with ICU doing the
 * Unicode work. NormalizeDisplayName refuses bad text first, then composes and tidies the shown
 * form and derives the key from that. DisplayNameKey runs the same key steps without the refusals.
 * The key depends on ICU's data as well as on the steps here, which is why DisplayNameKeyVersion
 * names both.
 */
#include "backend/DisplayName.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>
#include <unicode/uvernum.h>

#include <stdexcept>

namespace backend {

namespace {

using icu::Normalizer2;
using icu::UnicodeString;

// ICU owns the returned instance, so it must not be deleted; the same holds for NfkcCasefold.
const Normalizer2& Nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const Normalizer2* n = Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU: no NFC data");
    return *n;
}

const Normalizer2& NfkcCasefold() {
    UErrorCode status = U_ZERO_ERROR;
    const Normalizer2* n = Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU: no NFKC_Casefold data");
    return *n;
}

// One checker for the process: skeletons are read-only work, safe from many threads.
const USpoofChecker* Spoof() {
    // Initialisation of a local static runs once even with several threads arriving together. If
    // it throws, the next call tries again.
    static USpoofChecker* checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* c = uspoof_open(&status);
        if (U_FAILURE(status)) throw std::runtime_error("ICU: no confusables data");
        return c;
    }();
    return checker;
}

// Blank for names: white space, and the braille blank that renders as nothing.
bool IsBlank(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) || c == 0x2800;
}

bool IsControl(UChar32 c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Zero-width and bidirectional controls and the other characters that draw nothing. Variation
// selectors stay: they choose how an emoji looks and the key drops them anyway.
bool IsInvisible(UChar32 c) {
    // This test has to come first, because variation selectors are themselves default-ignorable
    // and would be caught below.
    if (u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR)) return false;
    return u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) ||
           u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Trims blanks and turns each inner run of them into one space.
UnicodeString CollapseBlanks(const UnicodeString& text) {
    UnicodeString out;
    bool pendingSpace = false;
    for (int32_t i = 0; i < text.length();) {
        UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (IsBlank(c)) {
            // A blank only marks a space as due, and only once something has been written. Leading
            // blanks thus vanish, trailing ones are never written out, and "  a   b " becomes "a
            // b".
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace) out.append(static_cast<UChar>(0x20));
        pendingSpace = false;
        out.append(c);
    }
    return out;
}

// Folds, takes the confusables skeleton, then folds again, because the skeleton may bring back
// capitals. "B0b" folds to "b0b", its skeleton is "bOb", and the second fold gives "bob", the key
// of "Bob" too. ICU calls do nothing once `status` holds a failure, so one check at the end covers
// all three.
UnicodeString Key(const UnicodeString& shown) {
    UErrorCode status = U_ZERO_ERROR;
    UnicodeString folded = CollapseBlanks(NfkcCasefold().normalize(shown, status));
    UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(Spoof(), 0, folded, skeleton, &status);
    UnicodeString key = CollapseBlanks(NfkcCasefold().normalize(skeleton, status));
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU: ") + u_errorName(status));
    return key;
}

std::string Utf8(const UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Needed before fromUTF8, which would quietly put U+FFFD in place of malformed bytes. Empty text
// passes here and ends up as Blank.
bool ValidUtf8(const std::string& text) {
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace

NormalizedName NormalizeDisplayName(const std::string& raw) {
    NormalizedName name;
    if (!ValidUtf8(raw)) {
        name.problem = NameProblem::Invalid;
        return name;
    }
    UnicodeString text = UnicodeString::fromUTF8(raw);
    // Looks at the text as it was sent, since tidying would turn a tab into a space and folding
    // would drop invisible characters. The first offending character decides which problem is
    // reported.
    for (int32_t i = 0; i < text.length();) {
        UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (IsControl(c)) {
            name.problem = NameProblem::Control;
            return name;
        }
        if (IsInvisible(c)) {
            name.problem = NameProblem::Invisible;
            return name;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UnicodeString shown = CollapseBlanks(Nfc().normalize(text, status));
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU: ") + u_errorName(status));
    UnicodeString key = Key(shown);
    // Tests the key rather than the shown text: a name made only of variation selectors passes the
    // loop above and has a shown form, but its key is empty.
    if (key.isEmpty()) {
        name.problem = NameProblem::Blank;
        return name;
    }
    name.shown = Utf8(shown);
    name.key = Utf8(key);
    return name;
}

std::string DisplayNameKey(const std::string& name) {
    return Utf8(Key(UnicodeString::fromUTF8(name)));
}

// The leading 1 stands for the rules in this file and has to be raised by hand when Key changes;
// the other two parts follow the library.
std::string DisplayNameKeyVersion() {
    UVersionInfo version;
    u_getUnicodeVersion(version);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    return std::string("1/unicode-") + text + "/icu-" + U_ICU_VERSION;
}

}  // namespace backend
