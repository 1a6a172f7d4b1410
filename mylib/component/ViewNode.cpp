#include "mylib/component/ViewNode.h"

void LoadCCBLorderExt()
{
    // No layout reader exists yet, so there is no library to register the node kinds in.
}
