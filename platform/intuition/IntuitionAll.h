#pragma once
// Everything of platform/intuition (one include for users of all of it): the object system, screens, windows and
// their input messages, requesters.

#include "platform/display/RawKey.h"
#include "platform/intuition/EasyRequest.h"
#include "platform/intuition/IClass.h"
#include "platform/intuition/IntuiMessage.h"
#include "platform/intuition/Intuition.h"
#include "platform/intuition/Object.h"
#include "platform/intuition/RootClass.h"
#include "platform/intuition/Screen.h"
#include "platform/intuition/Window.h"
