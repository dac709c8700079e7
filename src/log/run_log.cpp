#include "log/run_log.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "log/log_index.h"
#include "platform/append_file.h"
#include "platform/date_text.h"
#include "platform/utf8.h"

namespace tessivar {
namespace {

// The buffer goes to the file once it holds this much.
constexpr std::size_t kFlushBytes = 64 * 1024;
// Action literals whose code page 950 bytes are kept; a run uses a handful.
constexpr std::size_t kCachedLiterals = 16;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHashes = "###################";

bool IsPlainAscii(unsigned char c) {
    return c >= 0x20 && c < 0x7F;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// The length of the well-formed UTF-8 sequence at the start of the text, with its code
// point; 0 when the bytes there are none.
std::size_t DecodeUtf8(std::string_view text, char32_t& codePoint) {
    const Utf8Character c = DecodeUtf8At(text, 0);
    codePoint = c.CodePoint;
    return c.Valid ? c.Length : 0;
}

void AppendByteEscape(std::string& out, unsigned char byte) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "\\x{%02X}", byte);
    out.append(text, static_cast<std::size_t>(length));
}

void AppendCodePointEscape(std::string& out, char32_t codePoint) {
    char text[24];
    const int length =
        std::snprintf(text, sizeof text, "\\u{%04X}", static_cast<unsigned>(codePoint));
    out.append(text, static_cast<std::size_t>(length));
}

// Turns UTF-8 into log text, escaping what code page 950 cannot hold, what is not UTF-8
// and control characters. The result is either code page 950 bytes (what goes into the
// file) or UTF-8 (what EscapeForLog returns). Printable ASCII up to the first other byte
// is copied as it is, so a plain path never meets iconv; from that byte to the next control
// character the text is converted in one call, straight into a scratch area, so that a
// line costs no allocation beyond the growth of the output.
class LogTextEncoder {
public:
    enum class Output { Cp950, Utf8 };

    LogTextEncoder() : cd_(iconv_open("CP950", "UTF-8")) {}
    ~LogTextEncoder() {
        if (Valid()) {
            iconv_close(cd_);
        }
    }
    LogTextEncoder(const LogTextEncoder&) = delete;
    LogTextEncoder& operator=(const LogTextEncoder&) = delete;

    void Append(std::string& out, std::string_view text, Output output) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = pos;
            while (end < text.size() && IsPlainAscii(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            out.append(text.data() + pos, end - pos);
            if (end == text.size()) {
                return;
            }
            const unsigned char c = static_cast<unsigned char>(text[end]);
            if (c < 0x80) {
                AppendByteEscape(out, c);
                pos = end + 1;
                continue;
            }
            // From the first byte past ASCII to the next control character, in one call
            // of the converter: printable ASCII converts as it is.
            pos = end;
            while (end < text.size() && !IsControl(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            AppendConverted(out, text.substr(pos, end - pos), output);
            pos = end;
        }
    }

private:
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // A run without control characters. A well-formed multi-byte sequence consists of
    // bytes 0x80 and above only, so the run never cuts one.
    void AppendConverted(std::string& out, std::string_view run, Output output) {
        while (!run.empty()) {
            if (Valid()) {
                char* in = const_cast<char*>(run.data());
                std::size_t inLeft = run.size();
                char* converted = scratch_;
                std::size_t convertedLeft = sizeof scratch_;
                const std::size_t rc = iconv(cd_, &in, &inLeft, &converted, &convertedLeft);
                const int error = errno;
                const std::size_t consumed = run.size() - inLeft;
                if (output == Output::Cp950) {
                    out.append(scratch_, static_cast<std::size_t>(converted - scratch_));
                } else {
                    out.append(run.data(), consumed);
                }
                run.remove_prefix(consumed);
                if (rc != static_cast<std::size_t>(-1) || error == E2BIG) {
                    continue;
                }
            }
            // The run starts with a character code page 950 cannot hold, or with bytes
            // that are not UTF-8.
            char32_t codePoint = 0;
            const std::size_t length = DecodeUtf8(run, codePoint);
            if (length == 0) {
                AppendByteEscape(out, static_cast<unsigned char>(run[0]));
                run.remove_prefix(1);
            } else {
                AppendCodePointEscape(out, codePoint);
                run.remove_prefix(length);
            }
        }
    }

    iconv_t cd_;
    char scratch_[4096];
};

std::string SectionLine(std::string_view label, DateTime t) {
    std::string line(kHashes);
    line += " - ";
    line += label;
    line += RunLog::LongStamp(t);
    line += " - ";
    line += kHashes;
    return line;
}

}  // namespace

struct RunLog::State {
    AppendFile file;
    bool open = false;
    bool disabled = false;
    // Code page 950 bytes not yet written, and the time of the oldest line among them.
    std::string buffer;
    DateTime pendingSince;
    // The general date text of the last second an action line was written in.
    bool stampValid = false;
    DateTime stampTime;
    std::string stampBytes;
    // Action literals (UTF-8) with their code page 950 bytes.
    std::vector<std::pair<std::string, std::string>> literals;
    LogTextEncoder encoder;

    // Called before a line goes into the buffer.
    void StartLine(DateTime now) {
        if (buffer.empty()) {
            pendingSince = now;
            buffer.reserve(kFlushBytes + 4096);
        }
    }

    void EndLine(DateTime now) {
        buffer += kLineEnd;
        if (buffer.size() >= kFlushBytes || now != pendingSince) {
            Flush();
        }
    }

    void AddLine(DateTime now, std::string_view line) {
        StartLine(now);
        encoder.Append(buffer, line, LogTextEncoder::Output::Cp950);
        EndLine(now);
    }

    void AppendLiteral(std::string_view literal) {
        for (const auto& [text, bytes] : literals) {
            if (text == literal) {
                buffer += bytes;
                return;
            }
        }
        if (literals.size() == kCachedLiterals) {
            encoder.Append(buffer, literal, LogTextEncoder::Output::Cp950);
            return;
        }
        std::string bytes;
        encoder.Append(bytes, literal, LogTextEncoder::Output::Cp950);
        buffer += bytes;
        literals.emplace_back(std::string(literal), std::move(bytes));
    }

    void AppendStamp(DateTime now) {
        if (!stampValid || stampTime != now) {
            stampBytes.clear();
            encoder.Append(stampBytes, GeneralDateText(now), LogTextEncoder::Output::Cp950);
            stampTime = now;
            stampValid = true;
        }
        buffer += stampBytes;
    }

    // A failed write switches logging off; the lines of the buffer are dropped.
    void Flush() {
        if (!buffer.empty() && !disabled && file.Write(buffer) != 0) {
            disabled = true;
        }
        buffer.clear();
    }
};

RunLog::RunLog(std::string appFolder, const Clock& clock, std::string fileNamePrefix)
    : appFolder_(std::move(appFolder)),
      clock_(clock),
      fileNamePrefix_(std::move(fileNamePrefix)),
      state_(new State) {}

RunLog::~RunLog() {
    Close();
    delete state_;
}

void RunLog::Open() {
    State& s = *state_;
    if (s.open) {
        return;
    }
    const DateTime now = clock_.Now();
    path_ = LogFolderPath(appFolder_) + "/" + fileNamePrefix_ + FileName(now);
    if (!fileNamePrefix_.empty()) {
        const std::string stem = path_.substr(0, path_.size() - 4);  // without ".Txt"
        int error = s.file.OpenNew(path_);
        for (int number = 2; error == EEXIST && number < 1000; ++number) {
            path_ = stem + "-" + std::to_string(number) + ".Txt";
            error = s.file.OpenNew(path_);
        }
        if (error != 0) {
            s.disabled = true;
            return;
        }
    } else if (s.file.Open(path_) != 0) {
        s.disabled = true;
        return;
    }
    s.open = true;
    if (!s.disabled) {
        s.AddLine(now, SectionLine("開始時間：", now));
    }
}

bool RunLog::ReadyToWrite() {
    const State& s = *state_;
    if (s.disabled) {
        return false;
    }
    if (!s.open) {
        Open();
    }
    return s.open && !s.disabled;
}

void RunLog::Add(std::string_view line) {
    if (ReadyToWrite()) {
        state_->AddLine(clock_.Now(), line);
    }
}

void RunLog::AddAction(std::string_view literal, std::string_view path, std::string_view trailing) {
    if (!ReadyToWrite()) {
        return;
    }
    State& s = *state_;
    const DateTime now = clock_.Now();
    s.StartLine(now);
    s.AppendStamp(now);
    s.AppendLiteral(literal);
    s.encoder.Append(s.buffer, path, LogTextEncoder::Output::Cp950);
    if (!trailing.empty()) {
        s.AppendLiteral(trailing);
    }
    s.EndLine(now);
}

void RunLog::Close() {
    State& s = *state_;
    if (!s.open) {
        return;
    }
    if (!s.disabled) {
        const DateTime now = clock_.Now();
        s.AddLine(now, SectionLine("完成時間：", now));
    }
    s.Flush();
    if (s.file.Close() != 0) {
        s.disabled = true;
    }
    s.open = false;
}

void RunLog::MaybeFlush() {
    State& s = *state_;
    if (!s.open || s.buffer.empty()) {
        return;
    }
    if (clock_.Now() != s.pendingSince) {
        s.Flush();
    }
}

std::string RunLog::FileName(DateTime t) {
    const CivilDateTime c = t.ToCivil();
    char text[128];
    std::snprintf(text, sizeof text, "%04d年%02d月%02d日%02d時%02d分.Txt", c.year, c.month, c.day,
                  c.hour, c.minute);
    return text;
}

std::string RunLog::LongStamp(DateTime t) {
    const CivilDateTime c = t.ToCivil();
    const int hour12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
    char text[160];
    std::snprintf(text, sizeof text, "%04d 年 %02d 月 %02d 日 - %s %02d 時 %02d 分 %02d 秒", c.year,
                  c.month, c.day, c.hour < 12 ? "上午" : "下午", hour12, c.minute, c.second);
    return text;
}

std::string EscapeForLog(std::string_view text) {
    thread_local LogTextEncoder encoder;
    std::string out;
    out.reserve(text.size());
    encoder.Append(out, text, LogTextEncoder::Output::Utf8);
    return out;
}

}  // namespace tessivar
