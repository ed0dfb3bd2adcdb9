/*
 * Builds the task page from its object file and writes the given text into that object's text
 * node.
 */
#include "Game/Diary/TaskListPage.h"

#include "Game/LoadTextedObject.h"

#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxText.h"

TaskListPage::TaskListPage(const nstd::string& text, const StringTable* table)
    : Page(nstd::string(), LoadTextedObject(nstd::string(kDiaryFolder) + "task_list_page.obj.xml", table))
{
    // Without the object or the node, the text is dropped.
    if (Object())
        if (auto* node = Zeth::FindNodeAs<Zeth::SGxText>(*Object(), "TaskText"))
            node->text = text;
}
