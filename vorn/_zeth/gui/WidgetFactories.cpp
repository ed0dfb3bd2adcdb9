#include "vorn/_zeth/gui/WidgetFactories.h"

#include "vorn/_zeth/gui/MyButton.h"
#include "vorn/_zeth/gui/MyCheckbox.h"
#include "vorn/_zeth/gui/MyList.h"
#include "vorn/_zeth/gui/WidgetWrapper.h"

namespace Zeth::Gui {

namespace {

// Each links in at the head, so the last is found first until lookups reorder the list.
const GroupFactory gPlainFactory("");
const GroupFactory gGroupFactory("Group");
const ButtonFactory gButtonFactory("Button");
const ListFactory gListFactory("List");
const CheckboxFactory gCheckboxFactory("Checkbox");

} // namespace

void LinkWidgetFactories() { }

} // namespace Zeth::Gui
