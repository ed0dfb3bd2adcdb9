/*
 * Links a check box to its parent through the value channel. The box listens to itself, so a
 * toggle arrives in CheckboxToggled and goes up as a set, while OnValue answers the parent's own
 * gets and sets.
 */
#include "vorn/_zeth/gui/MyCheckbox.h"

#include "vorn/_zeth/gui/TypedValue.h"
#include "vorn/core/Debug.h"
#include "vorn/core/NumberText.h"

namespace Zeth::Gui {

MyCheckbox::MyCheckbox(const ProtoPtr& proto)
    : Checkbox(nullptr, nullptr, 0, nullptr)
{
    ApplyProto(*this, *proto);
    mWidgetId = proto->idx;
    mIdText = vorn::IntToString(mWidgetId);
    mListener = this;
    mProto = proto;
}

void MyCheckbox::CheckboxToggled(int, bool checked)
{
    if (mWidgetId < 0 || !mParent)
        return;
    // The value lives on this stack frame, so the parent must not keep its address after the call.
    vorn::TypedValue value = vorn::TypedValue::OfBool(checked);
    mParent->OnValue(this, kSetValue, 0, &value);
}

bool MyCheckbox::OnValue(Quodle::Widget*, int operation, int, vorn::TypedValue* value)
{
    if (value && operation == kGetValue && value->tag == vorn::TypedValue::kBoolPointer) {
        *value->payload.boolPointer = mIsOn;
        return true;
    }
    if (value && operation == kSetValue) {
        if (const bool* flag = value->Payload()) {
            mIsOn = *flag;
            return true;
        }
        // Reached when there is no bool to read: 0 clears the box, and 1 or -1 checks it.
        if (const std::int32_t* number = value->IntPayload()) {
            mIsOn = *number != 0;
            return true;
        }
    }
    VORN_ASSERT(false);
    return false;
}

void CheckboxFactory::Create(WidgetPtr& widget, const ProtoPtr& proto) const
{
    widget = new MyCheckbox(proto);
}

} // namespace Zeth::Gui
