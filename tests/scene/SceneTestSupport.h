#pragma once

// Archives over XML text written in the test, and a recorder of a control's events.

#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/serial/LoaderXml.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scene_test {

class XmlText {
public:
    explicit XmlText(const std::string& text)
        : mInput(text)
        , mArchive(mInput, "test.xml")
    {
    }
    VFS::LoaderXml& archive() { return mArchive; }

private:
    std::istringstream mInput;
    VFS::LoaderXml mArchive;
};

class EventLog : public Zeth::Subscriber<Zeth::AnimaEvent> {
public:
    explicit EventLog(Zeth::AnimaControl& control) { control.Subscribe(this); }
    void OnEvent(Zeth::AnimaEvent& event) override { kinds.push_back(event.kind); }

    std::vector<int> kinds;
};

} // namespace scene_test
