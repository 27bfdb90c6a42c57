#include "net/FormStore.h"

#include "net/FormMemory.h"
#include "net/PostData.h"

void FormStore_Init()
{
    PostData_Init();
    FormMemory_Init();
}

// Emptying the stores frees everything they hold.
void FormStore_Cleanup() { FormStore_Init(); }
