/*
 * Turns an errno into a short Traditional Chinese phrase; known codes get fixed words, any other
 * gets its number and the C library's text.
 */
#include "platform/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace tessivar {

std::string SystemErrorText(int errorCode) {
    switch (errorCode) {
        case EACCES:
        case EPERM:
            return "沒有權限";
        case EROFS:
            return "唯讀的檔案系統";
        case ENOENT:
            return "找不到資料夾";
        case ENOTDIR:
            return "路徑中有一項不是資料夾";
        case ENOSPC:
            return "磁碟空間不足";
        case EDQUOT:
            return "超過磁碟配額";
        case ENAMETOOLONG:
            return "路徑太長";
        case ENOLCK:
            return "檔案系統不支援鎖定";
        case EIO:
            return "輸入/輸出錯誤";
        default:
            break;
    }
    // The GNU strerror_r returns a pointer to the text, in the buffer or not, which is appended
    // directly.
    char buffer[256];
    return std::string("系統錯誤 ") + std::to_string(errorCode) + "（" +
           strerror_r(errorCode, buffer, sizeof buffer) + "）";
}

}  // namespace tessivar
