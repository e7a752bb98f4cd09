/*
 * Turns a script's list of node names into live objects and hands them to a mover one at a time,
 * in a ring.
 */
#include "code/game/monsters/demons/AttackNodes.h"

#include <string>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"

void AttackNodes::Set(const Properties &payload, const GameObject &owner) {
    nodes.clear();
    // With no game there is no store to search, so the list ends up empty and SendToNext answers
    // false.
    GameInterface *game = owner.Game();
    for (int i = 0; i < maxNodes; ++i) {
        std::string nodeName;
        if (!payload.Get<std::string>("node" + std::to_string(i), nodeName)) break;
        boost::shared_ptr<GameObject> node = game ? game->GetObjectManager().Get(nodeName) : nullptr;
        if (node) nodes.push_back(node);
    }
    cursor = 0;
}

bool AttackNodes::SendToNext(SeekMover &mover) {
    if (nodes.empty()) return false;
    mover.ClearWaypoints();
    if (cursor >= nodes.size()) cursor = 0;
    mover.AddWaypoint(boost::weak_ptr<GameObject>(nodes[cursor]));
    // With three nodes the cursor runs 0, 1, 2, 0.
    cursor = (cursor + 1) % nodes.size();
    return true;
}
