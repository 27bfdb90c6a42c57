// The program's entry: start-up, the main loop and shut-down live in the
// application core (app/Startup.h).
#include "app/Startup.h"

int main(int argc, char **argv)
{
    return App_Main(argc, argv);
}
