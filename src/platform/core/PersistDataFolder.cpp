#include "platform/core/LastingStorage.h"

namespace rl {

// A desktop's file system keeps a write once it returns (the save code flushes it).
void PersistDataFolder() {}

}  // namespace rl
