// The program's entry. Start-up and shut-down of the modules live in the
// application core; until it exists the program starts and ends at once.
int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
