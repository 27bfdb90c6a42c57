#include "document/FormStore.h"

#include "document/FormMemory.h"
#include "document/PostData.h"

void FormStore_Init()
{
    PostData_Init();
    FormMemory_Init();
}

// Emptying the stores frees everything they hold.
void FormStore_Cleanup() { FormStore_Init(); }
