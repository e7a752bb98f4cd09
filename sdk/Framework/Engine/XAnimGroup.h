#pragma once
#include <boost/shared_array.hpp>
#include <deque>
#include <string>

#include "Engine/UtilMap.h"
#include "Engine/XAnimData.h"

// The named transform animations of one level, read from its ".xan" file and
// used in place. A damaged file leaves the group empty.
class XAnimGroup {
public:
    XAnimGroup(boost::shared_array<unsigned char> block, unsigned int size);
    XAnimGroup(const XAnimGroup &) = delete;
    XAnimGroup &operator=(const XAnimGroup &) = delete;

    // The named animation, or null after an error line.
    XAnimData *Get(const std::string &name);
    // Forgets every animation and lets go of the block; size stays.
    void Clear();

    size_t Count() const { return anims.Size(); }

    boost::shared_array<unsigned char> block;
    unsigned int size;
    UtilMap<std::string, XAnimData *> anims;

private:
    void Read();
    void ReadRecords(const unsigned char *bytes);
    // The records' headers; the keys stay in block.
    std::deque<XAnimData> mRecords;
};
