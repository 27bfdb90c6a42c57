#!/bin/sh
# Link launcher of jsrun in optimised builds: links the C library in too
# (-static). The runner's libraries name shared libraries it never calls
# (TLS, pictures, fonts; --as-needed drops them from a dynamic link), which
# a static link cannot take, so they are left out of the command.
first=1
for arg do
    if [ "$first" = 1 ]; then
        set --
        first=0
    fi
    case "$arg" in
    *.so | *.so.[0-9]*) ;;
    *) set -- "$@" "$arg" ;;
    esac
done
compiler=$1
shift
exec "$compiler" -static "$@"
