/*
 * Turns errno values and not-kept bits into the Chinese trailers a log line appends after a path.
 * FailureTrailer first checks errors that name a destination limit, then the refusal errors, and
 * falls back to the general copy-failed trailer. FolderFailureTrailer swaps that fallback for the
 * system's own error text. NotKeptTrailer lists the not-kept parts in a fixed order and adds the
 * changed-while-copied note last.
 */
#include "engine/outcome_texts.h"

#include <cerrno>

#include "engine/run_reporter.h"
#include "platform/file_copy.h"
#include "platform/system_error_text.h"

namespace tessivar {

std::string_view FailureTrailer(int error) {
    switch (error) {
        case EINVAL:
        case EILSEQ:
        case ENAMETOOLONG:
            return " 目的地不接受這個名稱 (含有不允許的字元或太長)";
        case EFBIG:
            return " 檔案太大，目的地的檔案系統放不下 (FAT32 的單一檔案上限為 4 GiB)";
        case ENOSPC:
        case EDQUOT:
            return " 目的地的磁碟空間不足";
        default:
            break;
    }
    // RefusalTrailer is empty for every other error, which is what sends the rest on to the
    // general trailer.
    if (const std::string_view refusal = RefusalTrailer(error); !refusal.empty()) {
        return refusal;
    }
    // Held open by another program, or a reason the error does not tell.
    return walk_text::kCopyFailedTrailer;
}

std::string_view RefusalTrailer(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return " 沒有存取權限";
        case EROFS:
            return " 目的地是唯讀的";
        default:
            return {};
    }
}

std::string FolderFailureTrailer(int error) {
    const std::string_view trailer = FailureTrailer(error);
    // Compares text, not the view's address, so only the fallback is replaced: ENOENT, for
    // example, becomes " " plus the system's words for it.
    if (trailer != walk_text::kCopyFailedTrailer) {
        return std::string(trailer);
    }
    return " " + SystemErrorText(error);
}

std::string FlushFailureTrailer(int error) {
    return std::string(walk_text::kFlushFailedTrailer) + " (" + SystemErrorText(error) + ")";
}

namespace {

// " (未保留：修改時間、唯讀屬性)" for what was not kept; empty when everything was.
std::string NotKeptPartsTrailer(unsigned notKept) {
    // Nothing not kept: no bracket at all.
    if (notKept == 0) {
        return {};
    }
    static constexpr struct {
        unsigned Bit;
        std::string_view Text;
    } kParts[] = {{kNotKeptTimes, "修改時間"},
                  {kNotKeptReadOnly, "唯讀屬性"},
                  {kNotKeptPermissions, "權限"},
                  {kNotKeptOwner, "擁有者"},
                  {kNotKeptExtendedAttributes, "延伸屬性"}};
    std::string text = " (未保留：";
    bool first = true;
    // Parts appear in this array's order whatever the bit order, joined by "、" after the first.
    for (const auto& part : kParts) {
        if ((notKept & part.Bit) != 0) {
            text.append(first ? "" : "、").append(part.Text);
            first = false;
        }
    }
    return text.append(")");
}

}  // namespace

std::string NotKeptTrailer(unsigned notKept) {
    // The changed-while-copied bit is masked off here because it is not a part. So times plus that
    // bit gives " (未保留：修改時間)" followed by the changed note, and the bit alone gives only the note.
    std::string text = NotKeptPartsTrailer(notKept & ~kChangedWhileCopied);
    if ((notKept & kChangedWhileCopied) != 0) {
        text += walk_text::kChangedWhileCopied;
    }
    return text;
}

}  // namespace tessivar
