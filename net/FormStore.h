#pragma once
// The two stores that outlive a page: submitted form bodies (PostData.h)
// and the form memory (FormMemory.h).

// Makes both stores empty. Called once by start-up, before the network
// server runs. Main task.
void FormStore_Init();

// Frees what both stores hold. Called by shut-down after the network server
// has stopped. Main task.
void FormStore_Cleanup();
