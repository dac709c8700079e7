// The job editor's four pages, shown one at a time and chosen by the icons down its left
// edge (Image1(0) .. Image1(3), top to bottom).
#pragma once

#include <array>
#include <optional>

namespace tessivar::app {

enum class EditorPage { List = 0, Job = 1, Schedule = 2, Versions = 3 };

// Top to bottom.
inline constexpr std::array<EditorPage, 4> kEditorPages = {
    EditorPage::List, EditorPage::Job, EditorPage::Schedule, EditorPage::Versions};

// The page's place from the top, 0 to 3: its icon's number and its panel's index.
constexpr int PageNumber(EditorPage page) {
    return static_cast<int>(page);
}

// The page at that place; nullopt for any other number.
constexpr std::optional<EditorPage> PageAt(int number) {
    for (const EditorPage page : kEditorPages) {
        if (PageNumber(page) == number) {
            return page;
        }
    }
    return std::nullopt;
}

// The caption under the page's icon.
constexpr const char* PageCaption(EditorPage page) {
    switch (page) {
        case EditorPage::List:
            return "備份清單";
        case EditorPage::Job:
            return "備份項目";
        case EditorPage::Schedule:
            return "備份時間";
        case EditorPage::Versions:
            return "備份版本";
    }
    return "";
}

}  // namespace tessivar::app
