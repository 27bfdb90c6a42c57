#include "document/FormStore.h"

#include "document/FormMemory.h"
#include "document/PostData.h"

void FormStore_Init()
{
    PostData_Init();
    FormMemory_Init();
}
