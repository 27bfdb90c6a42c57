// The beep, apart from App.cpp: it is the one call there that needs the
// window system.

#include "core/App.h"

#include "platform/intuition/Screen.h"

void App_Beep()
{
    DisplayBeep(nullptr);
}
