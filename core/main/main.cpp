// The program's entry: start-up, the main loop and shut-down live in the
// application core (core/Startup.h).
#include "core/Startup.h"

int main(int argc, char **argv)
{
    return App_Main(argc, argv);
}
