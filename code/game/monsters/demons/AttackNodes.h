#pragma once
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <vector>

#include "Game/GameObject.h"
#include "Game/SeekMover.h"

// The attack nodes a level script gives a demon with "SetNodes" ("node0",
// "node1", ... up to the kind's limit; the list ends at the first key that
// is missing, and a name with no object behind it is skipped). The demon
// runs to them one after another, round and round.
class AttackNodes {
public:
    explicit AttackNodes(int maxNodes) : maxNodes(maxNodes), cursor(0) {}

    // A new list from the payload, walked from its first node; the names are
    // looked up in the store of the owner's game.
    void Set(const Properties &payload, const GameObject &owner);
    // False (the mover untouched) when there are no nodes; otherwise the
    // mover's waypoints are only the next node in turn.
    bool SendToNext(SeekMover &mover);

    const std::vector<boost::shared_ptr<GameObject> > &All() const { return nodes; }
    // The index of the node SendToNext goes to next.
    size_t Cursor() const { return cursor; }

private:
    int maxNodes;
    std::vector<boost::shared_ptr<GameObject> > nodes;
    size_t cursor;
};
