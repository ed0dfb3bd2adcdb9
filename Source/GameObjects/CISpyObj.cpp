#include "GameObjects/CISpyObj.h"

#include "GameObjects/GameObject.h"

void CISpyObj::RunInSpyList(GameObject& object, bool runReaction)
{
    if (runReaction)
        object.RunReaction("InSpyList");
}
