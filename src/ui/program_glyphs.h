// The program's pictures (toolbar, lists, the job editor), drawn by the program itself in
// the colours of the current palette: a desktop theme never puts its own icons in their
// place (a reload arrow for the restore, a blank square for a full backup), and a disabled
// button is drawn in an ink of its own that stands apart from the enabled one.
#pragma once

#include <QIcon>
#include <QPalette>

namespace tessivar::ui {

enum class Glyph {
    RunAll,
    RunOne,
    Restore,
    EditJobs,
    EditFileTypes,
    LogPane,
    Scheduler,
    Options,
    Export,
    Import,
    About,
    Exit,
    Stop,
    // Beyond the toolbar: a job's row, a run's row and its warning, a job waiting for its
    // disk, the editor's pages and backup modes.
    Folder,
    List,
    Document,
    Warning,
    Disk,
    Sync,
};

// The glyph at the usual icon sizes, in normal and disabled forms, drawn for a background
// and an ink (the text colour of that background).
QIcon GlyphIcon(Glyph glyph, const QColor& background, const QColor& ink);
// On a toolbar or panel: the palette's window colour.
QIcon PanelGlyphIcon(Glyph glyph, const QPalette& palette);
// In a list or tree: the palette's base colour.
QIcon ListGlyphIcon(Glyph glyph, const QPalette& palette);

}  // namespace tessivar::ui
