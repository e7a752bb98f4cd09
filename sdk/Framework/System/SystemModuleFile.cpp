#include "System/SystemModuleFile.h"

boost::shared_ptr<SystemModuleFile> gFile;
