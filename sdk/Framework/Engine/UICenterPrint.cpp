#include "Engine/UICenterPrint.h"

#include "System/SystemModulePlatform.h"

UICenterPrint::UICenterPrint(Properties &props) : UITextBox(props) {
    alignment = kAlignCenter;
    animated = false;
    props.Get<float>("fade", fade);
    HandleMessage("Print", Handler(this, &UICenterPrint::MSG_Print));
}

void UICenterPrint::MSG_Print(Properties &props) {
    visible = true;
    color[3] = fade;
    std::string key;
    if (props.Get<std::string>("text", key)) SetText(GetLocalizedStringForKey(key));
}

void UICenterPrint::Tick() {
    if (color[3] <= 0.0f) return;
    color[3] -= 1.0f / 30.0f;
    if (color[3] <= 0.0f) visible = false;
}
