// A shared object without the library entry: the loader must refuse it.

extern "C" int NoEntryPlugin_Answer(void)
{
    return 42;
}
