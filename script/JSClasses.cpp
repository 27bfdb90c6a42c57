/*
 * Frees the script classes in a fixed order, after running the deleters that were registered while
 * the program ran.
 */
#include "script/JSClasses.h"

#include "script/JSEvent.h"
#include "script/JSLink.h"
#include "script/JSMimeType.h"
#include "script/JSNavigator.h"
#include "script/JSPlugin.h"

#include <new>
#include <vector>

namespace {

// Run in the order of registration; duplicates are not filtered out.
std::vector<void (*)()> later_deletions;

}  // namespace

void JSClasses_DeleteLater(void (*deleteClass)())
{
    try {
        later_deletions.push_back(deleteClass);
    } catch (const std::bad_alloc &) {
        // The class then stays until the program ends.
    }
}

void JSClasses_Delete()
{
    // Subclasses first: a class with subclasses cannot be freed.
    for (void (*deleteClass)() : later_deletions)
        deleteClass();
    // Emptied so that a second call does not run the same deleters again; a class made anew has to
    // register again.
    later_deletions.clear();
    JSPlugin_DeleteClass();
    JSNavigator_DeleteClass();
    JSMimeType_DeleteClass();
    JSEvent_DeleteClass();
    JSLink_DeleteClass();
    JSArray_DeleteClass();
    JSFunction_DeleteClass();
    JSObjRef_DeleteClass();
    JSNumber_DeleteClass();
    JSBoolean_DeleteClass();
    JSString_DeleteClass();
    JSMath_DeleteClass();
    JSDate_DeleteClass();
    JSRegExp_DeleteClass();
}

