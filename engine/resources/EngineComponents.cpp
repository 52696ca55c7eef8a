// Scene-file readers for the engine's components.

#include "engine/resources/ComponentRegistry.h"
#include "engine/ui/Ui.h"

namespace engine {

namespace {

void ReadRectTransform(RectTransform& c, PropertyReader& r) {
    Vector2 anchor = c.anchorMin;
    if (r.Has("anchor")) {
        r.Read("anchor", anchor);
        c.SetAnchor(anchor);
    }
    r.Read("anchorMin", c.anchorMin);
    r.Read("anchorMax", c.anchorMax);
    r.Read("pivot", c.pivot);
    r.Read("size", c.sizeDelta);
}

void ReadCanvas(Canvas& c, PropertyReader& r) {
    r.Read("sortOrder", c.sortOrder);
    r.Read("designHeight", c.designHeight);
    if (c.designHeight <= 0) r.FailField("designHeight", "must be above 0");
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
    r.Read("raycastTarget", c.raycastTarget);
}

void ReadImage(Image& c, PropertyReader& r) {
    r.Read("color", c.color);
    r.Read("sprite", c.sprite);
    float fill = c.fillAmount;
    r.Read("fillAmount", fill);
    if (fill < 0 || fill > 1) r.FailField("fillAmount", "must be between 0 and 1");
    c.fillAmount = fill;
    r.ReadEnum(
        "fillMethod", c.fillMethod,
        {{"None", FillMethod::None}, {"Horizontal", FillMethod::Horizontal}, {"Radial", FillMethod::Radial}});
    r.Read("raycastTarget", c.raycastTarget);
    r.Read("cornerRadius", c.cornerRadius);
}

void ReadButton(Button& c, PropertyReader& r) {
    r.Read("interactable", c.interactable);
}

}  // namespace

void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.Register<RectTransform>("RectTransform", ReadRectTransform);
    registry.Register<Canvas>("Canvas", ReadCanvas);
    registry.Register<Text>("Text", ReadText);
    registry.Register<Image>("Image", ReadImage);
    registry.Register<Button>("Button", ReadButton);
}

}  // namespace engine
