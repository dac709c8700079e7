/*
 * Keeps the filter-set table and its file, FileType.txt in the application folder, stored as code
 * page 950 text with one "name TAB masks" line per set. Loading always puts the built-in "*.*" set
 * at index 0 and then appends the file's sets. When the file cannot be read, the default lines are
 * encoded, written and read again. Saving writes only entries from 1 on, and FilterTextProblem
 * checks typed text against what a line can hold.
 */
#include "jobs/filter_sets.h"

#include "platform/cp950.h"
#include "platform/path_rules.h"
#include "platform/text_file.h"

namespace tessivar {
namespace {

// The default file's lines, written with CR LF between them and no line end after the
// last. The masks are data and stay as they always were ("*.shmtl" included).
constexpr const char* kDefaultFilterSets[] = {
    "文書檔案\t*.txt;*.rtf;*.dot;*.xls;*.xlt;*.mdb;*.ppt;*.pps;*.pdf;*.doc;*.xlw;*.mht;*.xml;"
    "*.pot;*.ppz;*.xlb;*.wks;*.tsv;*.csv",
    "執行檔案\t*.exe;*.dll;*.ocx;*.com",
    "網頁檔案\t*.htm;*.html;*.shmtl;*.asp;*.aspx;*.php;*.jsp;*.css;*.url",
    "圖片檔案\t*.jpeg;*.jpg;*.bmp;*.gif;*.dib;*.ico;*.png;*.psd;*.pcx",
    "壓縮檔案\t*.zip;*.rar;*.cab;*.arj;*.ace;*.lzh;*.tar;*.gzip;*.jar;*.7z;*.z;*.bz2;*.uue",
    "聲音檔案\t*.ape;*.cda;*.mid;*.midi;*.mod;*.mp3;*.mp2;*.mp1;*.ogg;*.wav;*.voc;*.au;*.wma;"
    "*.ra;*.ram",
    "影片檔案\t*.mpg;*.mpeg;*.avi;*.asf;*.wmv;*.rm;*.rmvb;*.dat",
    "光碟映像檔\t*.bin;*.iso;*.cue;*.bwi;*.bwt;*.bws;*.img;*.sub;*.ccd;*.cdi;*.cdp;*.cif;*.dao;"
    "*.tao;*.mdf;*.mds;*.nrg;*.vcd;*.fcd",
    "系統暫存檔\t*.tmp;*.bak",
};

// Joins the lines with CR LF, with none after the last. If encoding to code page 950 fails, the
// result is empty, which WriteDefaultFilterSets takes as nothing to write.
std::string BuildDefaultBytes() {
    std::string text;
    for (const char* line : kDefaultFilterSets) {
        if (!text.empty()) {
            text += "\r\n";
        }
        text += line;
    }
    return EncodeCp950(text).value_or(std::string());
}

}  // namespace

std::string FilterSetFilePath(const std::string& appFolder) {
    return AddBackslash(appFolder) + kFilterSetFileName;
}

const std::string& DefaultFilterSetBytes() {
    // Built on the first call and kept for the process; every later call returns the same string.
    static const std::string bytes = BuildDefaultBytes();
    return bytes;
}

bool WriteDefaultFilterSets(const std::string& appFolder) {
    const std::string& bytes = DefaultFilterSetBytes();
    if (bytes.empty()) {
        return false;
    }
    return WriteFileAtomically(FilterSetFilePath(appFolder), bytes) == 0;
}

namespace {

void AppendFilterSets(FilterSetTable& table, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        // Empty lines and lines starting with '#' or ';' are comments, and a line with no TAB has
        // no masks and is dropped.
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        // Text after a second TAB is ignored: "Docs\t*.txt\textra" gives masks "*.txt" and name
        // "Docs".
        const std::size_t nextTab = line.find('\t', tab + 1);
        const std::size_t masksEnd = nextTab == std::string::npos ? line.size() : nextTab;
        table.Sets.push_back(
            FilterSet{line.substr(tab + 1, masksEnd - tab - 1), line.substr(0, tab)});
    }
}

FilterSet BuiltInSet() {
    return FilterSet{"*.*", "所有檔案"};
}

}  // namespace

void LoadFilterSetsFromBytes(FilterSetTable& table, std::string_view bytes) {
    // assign(1, ...) drops any earlier entries, so loading twice never duplicates sets.
    table.Sets.assign(1, BuiltInSet());
    AppendFilterSets(table, SplitTextLines(DecodeCp950(bytes)));
}

void LoadFilterSets(FilterSetTable& table, const std::string& appFolder) {
    table.Sets.assign(1, BuiltInSet());
    TextReadResult file = ReadTextFileLines(FilterSetFilePath(appFolder));
    // On a read error the defaults are written and the file is read once more. If either step
    // fails, the table keeps only the built-in set.
    if (file.ErrorCode != 0) {
        if (!WriteDefaultFilterSets(appFolder)) {
            return;
        }
        file = ReadTextFileLines(FilterSetFilePath(appFolder));
        if (file.ErrorCode != 0) {
            return;
        }
    }
    AppendFilterSets(table, file.Lines);
}

TextWriteResult SaveFilterSets(const FilterSetTable& table, const std::string& appFolder) {
    std::vector<std::string> lines;
    for (std::size_t i = 1; i < table.Sets.size(); ++i) {
        const FilterSet& set = table.Sets[i];
        if (!set.SetName.empty() && !set.Masks.empty()) {
            lines.push_back(set.SetName + "\t" + set.Masks);
        }
    }
    return WriteTextFileLines(FilterSetFilePath(appFolder), lines);
}

std::string FilterTextProblem(std::string_view utf8) {
    if (utf8.find_first_of("\t\r\n") != std::string_view::npos) {
        return "副檔名專案名稱與檔名不可包含定位字元或換行字元。";
    }
    const std::string character = FirstNonCp950Char(utf8);
    if (!character.empty()) {
        return "「" + character +
               "」無法存入副檔名清單檔案（FileType.txt 只能保存繁體中文 Big5 "
               "字元），請改用其他字元。";
    }
    return std::string();
}

}  // namespace tessivar
