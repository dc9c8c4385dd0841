#pragma once

namespace ovisto::console {

// The OvistoGUI program: one running copy per user (a later start brings the running window to
// the front and ends), then, in this order, the data module, the main window and the loading
// of the configuration, and the event loop. An exception that escapes start-up or the event
// loop is shown in a message box. Always returns 0.
int RunOvistoGui(int argc, char** argv);

}  // namespace ovisto::console
