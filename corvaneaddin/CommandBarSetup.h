#pragma once
// Building and removing the add-in's command bars in a host: a toolbar with one button, and a
// pop-up on the host's menu bar with one item, both carrying the button caption as their Tag.
// Every host call is late-bound; a failed call skips what depends on it and nothing is reported.

#include "corvaneaddin/HostTable.h"

namespace corvane::addin {

void InstallCommandBars(com::IDispatch* application, HostKind kind, int bitmapId,
                        std::u16string_view toolbarName, std::u16string_view caption,
                        std::u16string_view menuBarName);

// Deletes the toolbar and the menu bar's pop-up named `toolbarName`, where they exist.
void RemoveCommandBars(com::IDispatch* application, std::u16string_view toolbarName,
                       std::u16string_view menuBarName);

// The same for Word, as unregistration runs it.
void RemoveWordCommandBars(com::IDispatch* application, std::u16string_view toolbarName,
                           std::u16string_view menuBarName);

} // namespace corvane::addin
