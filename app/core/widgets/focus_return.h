#pragma once

class QWidget;

namespace orvanta {

// A control disabled while it has focus (a button, switch or field going busy
// while its request runs) makes Qt hand focus on to the next control: typing
// then lands there, and a field reached that way has its text selected.
// Called from a focusNextPrevChild() override of a container of the control:
// when the focus widget of `scope`'s window is disabled, the focus is left with
// nothing and goes back to that control once it is enabled again, unless the
// user has put it elsewhere meanwhile. Returns whether it held the focus; the
// override then returns false, and Qt clears the focus instead of moving it.
bool holdFocusOfDisabled(const QWidget* scope);

} // namespace orvanta
