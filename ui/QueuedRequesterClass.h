#pragma once
// QueuedRequesterClass (Window.mui): a question window that never blocks its
// caller. QueuedRequester_Show queues a question (text, "|"-separated button
// labels, a target, a reply method and a number of the caller's); when the
// user presses a button (or F1..F9) the target receives, later and in the
// main task, {reply method, button, user data}. Buttons count 1, 2, ... from
// the left; the rightmost answers 0.
//
// Questions that come while one is shown wait; the one queued most recently
// is shown next. Each question keeps its own target and reply method, so an
// answer always reaches the asker. The window lives in a slot the caller
// owns: the first question creates it there, and once no question is left it
// closes, disposes itself and clears the slot. Disposal frees the questions
// still waiting without answering them; a question whose window cannot open
// is answered 0 (the last button, the "cancel" of every question here).
//
// Ids (include/UIIds.def): MM_QueuedRequester_Queue {question},
// MM_QueuedRequester_ShowNext, MM_Requester_Answer {button, user data},
// MM_QueuedRequester_Close; attributes at OM_NEW: MA_QueuedRequester_Target,
// MA_QueuedRequester_Slot (both required), MA_QueuedRequester_ReplyMethod.
//
// Main task only.

#include "include/UIIds.h"
#include "platform/base/Types.h"
#include "platform/intuition/Object.h"
#include "platform/mui/MUIClass.h"

// The answer a target receives: MethodID is the reply method, or
// MM_Requester_Answer when the question gave 0.
struct MP_Requester_Answer {
    IPTR MethodID;
    IPTR button;
    IPTR userData;
};

// The text buffer a question is formatted into (4095 characters and the zero).
constexpr ULONG QUEUEDREQUESTER_TEXT_SIZE = 4096;

[[nodiscard]] BOOL QueuedRequester_CreateClass();
void QueuedRequester_DeleteClass();
[[nodiscard]] MUI_CustomClass *QueuedRequester_GetClass();

/// Queues a question; creates the window in *slot (a member of App_Object)
/// when the slot is NULL. title NULL gives "Trevane request"; replyMethod 0
/// answers with MM_Requester_Answer. The format's arguments are inserted as
/// values, never read as a format. TRUE when queued; FALSE (nothing queued)
/// when the window cannot be made, the target or slot is missing, or the
/// text is empty.
BOOL QueuedRequester_Show(Object **slot, CONST_STRPTR title, Object *target, IPTR replyMethod, IPTR userData,
                          CONST_STRPTR buttons, CONST_STRPTR format, ...) __attribute__((format(printf, 7, 8)));

/// Drops every question of target, waiting or shown (an answer already
/// pressed and not yet sent is dropped too); call it before target goes,
/// and drop answers already pushed to target (MUIM_Application_
/// KillPushMethod) as for any pushed call. A window left without questions
/// closes itself.
void QueuedRequester_ForgetTarget(Object *window, Object *target);

/// For tests: the text object (0) and the button group (1); NULL otherwise.
[[nodiscard]] Object *QueuedRequester_Part(Object *window, ULONG index);
/// For tests: the buttons of the question shown, from the left.
[[nodiscard]] ULONG QueuedRequester_ButtonCount(Object *window);
[[nodiscard]] Object *QueuedRequester_Button(Object *window, ULONG index);
/// For tests: the questions waiting (the shown one not counted).
[[nodiscard]] ULONG QueuedRequester_Waiting(Object *window);
