/*
 * Gives the text of each "?" help button of the job editor. Every text but one is a fixed literal;
 * button 4 builds its text at call time, showing the destination template beside its expansion at
 * the clock's time under the home folder. Any index outside 0 to 11 gets an empty string, so the
 * caller can pass a button number unchecked.
 */
#include "app/job_editor/job_editor_texts.h"

#include "platform/path_rules.h"
#include "platform/path_template.h"

namespace tessivar::app {

namespace {

// The template of the destination help, shown as an example and expanded.
constexpr const char* kTemplateTail = "Backup/<yyyy>-<mm>-<dd>-<hh>-<nn>/";

}  // namespace

// Each call reads the clock again for help 4, so its output follows the current time and the text
// can differ between calls.
std::string HelpText(int i, const std::string& homeFolder, const Clock& clock) {
    switch (i) {
        case 0:
            return "時間設定說明：\n\n"
                   "排程類型：本軟體所預設的備份排程專案。\n"
                   "開始備份日期：備份的起始日期，需配合備份時間方可工作。\n"
                   "開始備份時間：備份的起始時間，時間一到自動執行備份工作。\n"
                   "排除備份日期：當您指定排除日期時，備份時會自動跳過您所指定的日期";
        case 1:
            return "新增備份：加入新的備份工作，第一次使用時請選此項。\n"
                   "編輯備份：修改原本已經加入的備份工作。\n"
                   "移除備份：刪除原本已經加入的備份工作。\n"
                   "↑↓：指定備份專案項目往上 / 往下移動";
        case 2:
            return "備份時所顯示的名稱，盡量不要超過 15 個中文字 / 30 的英文字。";
        case 3:
            return "備份的來源資料夾，請注意本軟體不支援非正體中文的資料夾。";
        case 4:
            // The first literal is wrapped in std::string so that the later + joins work with the
            // const char* template and the expanded path.
            return std::string(
                       "假設你的資料夾要有時間格式您可以設定的參數如下：\n\n"
                       "年份：<yyyy> 或 <yy>\n"
                       "月份：<m> 或 <mm>\n"
                       "日期：<d> 或 <dd>\n"
                       "小時：<h> 或 <hh>\n"
                       "分鐘：<n> 或 <nn>\n"
                       "秒鐘：<s> 或 <ss>\n\n"
                       "範例：~/") +
                   kTemplateTail + "\n\n輸出：" +
                   ExpandPathTemplate(AddBackslash(homeFolder) + kTemplateTail, clock) +
                   "\n\n使用的格式若不相同，所呈現的日期格式就不同。";
        case 5:
            return "如果您要指定備份專案請先確定您不想要以前已經設定好的備份專案。";
        case 6:
            return "此項目是本軟體事先規劃好的檔案類型，除了這些類型之外您也可以自行設定您所需的類"
                   "型。"
                   "\n\n"
                   "例如您想要備份「來源資料夾」下所有的 .DOC 和 .TXT 時, "
                   "請輸入「*.DOC;*.TXT」即可\n"
                   "「副檔名之間必須用「;」分開。」";
        case 7:
            return "當您勾選此項目時，原本在清單中所建立的檔案類型將不會備份，反之則備份。";
        case 8:
            return "此功能會備份「來源資料夾」上的所有檔案與子目錄，不管子目錄有多少都會全部備份。";
        case 9:
            return "完整備份：\n"
                   "直接備份指定資料中的檔案，不會去比對檔案，所花費的時間比較長，初學者適用。\n\n"
                   "遞增備份：\n"
                   "當您已經執行過完整備份後，再次備份時只會檢查來源資料夾的檔案或資料夾是否有所變"
                   "\n"
                   "動，如果檔案或資料夾有更新就會備份已經更新過的檔案或資料夾。\n\n"
                   "同步備份：\n"
                   "此功能是來源資料夾與目標資料夾做同步比對的動作，一旦檔案或資料夾有刪除或變更，"
                   "程\n"
                   "式再做同步時就會一併更新目標資料夾上的內容，與來源資料夾的檔案或資料夾完全相符"
                   "。";
        case 10:
            return "保留備份版本：\n\n"
                   "勾選後，每一次備份都存入目標資料夾中以日期命名的新資料夾，成為一個完整的版本。"
                   "\n"
                   "未變更的檔案與前一個版本共用同一份資料，不另佔空間；只有新增或變更的檔案才佔"
                   "用新的空間。\n\n"
                   "目標資料夾必須含有日期代碼，例如 <yyyy>-<mm>-<dd>-<hh>-<nn>，各版本才能分開"
                   "存放。完整備份每次都複製所有檔案，無法保留版本。";
        case 11:
            return "保留規則：\n\n"
                   "每次備份完成後，依下列規則刪除多餘的舊版本，空白的欄位不使用該規則：\n"
                   "最新的幾個版本：保留最新的 N 個版本。\n"
                   "天、週、月、年：保留最近幾天、幾週、幾個月、幾年內，每一期最新的一個版本。\n"
                   "剩餘空間：目標磁碟的剩餘空間少於指定的 GB 數時，先刪除最舊的版本。\n\n"
                   "前五項中符合任一項的版本都會保留；所有欄位都空白時保留全部版本。"
                   "數目須為 0 到 9999 的整數。";
        // Covers every index without a help button, including negatives, with an empty text.
        default:
            return std::string();
    }
}

}  // namespace tessivar::app
