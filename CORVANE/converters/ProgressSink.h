#pragma once
// The callbacks through which a running import reports its progress and learns of cancellation.
// The progress dialog implements them; the meta importer only calls them, on the conversion's
// thread, so an implementation may process pending window messages inside each call.

#include <string>

namespace corvane::converters {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // Advances the bar by `fraction` (0..1 of the whole), then processes pending messages.
    // False when the user cancelled.
    virtual bool Step(double fraction) = 0;
    // Advances the bar by one unit, then processes pending messages. False when cancelled.
    virtual bool Tick() = 0;
    // Shows the text of the entry "ProgressNameImport" of the progress dialog.
    virtual void BeginImport() = 0;
    // Shows the text "ProgressNamePrint"; from here on the run can no longer be cancelled.
    virtual void BeginPrint() = 0;
    // The run is complete: the dialog closes with OK.
    virtual void Finish() = 0;
    // The PDF file `path` exists and cannot be written: asks the user, who may choose another
    // path (written into `path`) or keep it (the importer then asks again while the file stays
    // unwritable). False when nobody can be asked (an unattended run): the importer then fails
    // the run with an error instead of asking forever.
    virtual bool AskOtherPath(std::u16string& path) = 0;
};

} // namespace corvane::converters
