/*
 * Parses and carries out the versions and restore --item commands. Both first map a path to an
 * item of the job's source with ItemPathInSource. They then read the job's backups, from
 * ListJobBackups, through ItemVersions. ItemVersions gives the item's versions newest first, each
 * spanning the backups from First to Until. Errors are said on stderr where they are found, so
 * callers only see nullopt or false. ResolveItemRestore turns the parsed arguments into the
 * ItemRestoreRequest the restore takes.
 */
#include "cli/item_commands.h"

#include <cstdio>

#include "cli/job_options.h"
#include "cli/json_writer.h"
#include "engine/item_versions.h"
#include "engine/summary.h"
#include "platform/date_text.h"

namespace tessivar::cli {
namespace {

void Say(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

// The item the path names in the job, or nullopt after saying that it names none.
std::optional<std::string> ItemOf(const JobRecord& job, std::string_view path) {
    std::optional<std::string> item = ItemPathInSource(job, path);
    if (!item) {
        Say("「" + std::string(path) + "」不在備份專案「" + job.Name + "」的來源資料夾 " +
            job.Source.Path + " 之中");
    }
    return item;
}

// The line holds the start of the first backup with this version, its size (or 資料夾 for a folder),
// its modification time and the backup names. A version held by backups A through C ends "備份：A 至
// C"; one held only by A ends "備份：A".
std::string VersionLine(const ItemVersion& version) {
    std::string line = GeneralDateText(version.First.Started) + "  ";
    line += version.Folder ? std::string("資料夾") : SizeText(version.Size, SizeTextMode::Plain);
    line += "  修改時間：" + GeneralDateText(version.Modified);
    line += "  備份：" + version.First.Name;
    if (version.Until.Folder != version.First.Folder) {
        line += " 至 " + version.Until.Name;
    }
    return line;
}

// The JSON form always includes until, even when it names the same backup as backup.
std::string VersionJson(const ItemVersion& version) {
    JsonObject object;
    object.Text("backup", version.First.Name)
        .Time("started", version.First.Started)
        .Number("size", version.Size)
        .Time("modified", version.Modified)
        .Text("until", version.Until.Name)
        .Boolean("folder", version.Folder);
    return object.Finish();
}

// The value after an option, or nullopt when there is none.
std::optional<std::string_view> ValueAfter(const std::vector<std::string_view>& args,
                                           std::size_t& i) {
    // A following word that starts with -- is another option, not a value, so "--item --json" has
    // no value. i is advanced past the value only when one is taken.
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        return std::nullopt;
    }
    return args[++i];
}

}  // namespace

std::optional<VersionsArguments> ParseVersionsArguments(const std::vector<std::string_view>& args) {
    VersionsArguments parsed;
    std::vector<std::string_view> positional;
    // --json may appear anywhere; any other word that starts with -- is bad usage. Exactly two
    // plain words must remain: the job name, then the path.
    for (const std::string_view arg : args) {
        if (arg == "--json") {
            parsed.Json = true;
        } else if (arg.rfind("--", 0) == 0) {
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        return std::nullopt;
    }
    parsed.Name = positional[0];
    parsed.Path = positional[1];
    return parsed;
}

bool PrintItemVersions(const JobRecord& job, const VersionsArguments& arguments,
                       const Clock& clock) {
    const std::optional<std::string> item = ItemOf(job, arguments.Path);
    if (!item) {
        return false;
    }
    const std::vector<ItemVersion> versions = ItemVersions(ListJobBackups(job, clock), *item);
    // No backup holds the item: the result is false after saying so, just as for a path outside
    // the source.
    if (versions.empty()) {
        Say("備份專案「" + job.Name + "」的備份中沒有「" + *item + "」");
        return false;
    }
    for (const ItemVersion& version : versions) {
        std::printf("%s\n", (arguments.Json ? VersionJson(version) : VersionLine(version)).c_str());
    }
    return true;
}

bool RestoresOneItem(const std::vector<std::string_view>& args) {
    for (const std::string_view arg : args) {
        if (arg == "--item") {
            return true;
        }
    }
    return false;
}

std::optional<ItemRestoreArguments> ParseItemRestoreArguments(
    const std::vector<std::string_view>& args, const std::string& workingFolder) {
    ItemRestoreArguments parsed;
    bool haveItem = false;
    bool haveTarget = false;
    // Each option may appear once. A second --item or --from, or a second target from --beside or
    // --to, falls through to the final else and is bad usage, as is a second plain word. A missing
    // value also falls there, because the assignment inside the condition yields an empty
    // optional.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::optional<std::string_view> value;
        if (arg == "--json") {
            parsed.Json = true;
        } else if (arg == "--dry-run") {
            parsed.DryRun = true;
        } else if (arg == "--item" && !haveItem && (value = ValueAfter(args, i))) {
            parsed.Path = *value;
            haveItem = true;
        } else if (arg == "--from" && !parsed.From && (value = ValueAfter(args, i))) {
            parsed.From = std::string(*value);
        } else if (arg == "--beside" && !haveTarget) {
            parsed.Target = ItemTarget::Beside;
            haveTarget = true;
        } else if (arg == "--to" && !haveTarget && (value = ValueAfter(args, i)) &&
                   !value->empty()) {
            parsed.Target = ItemTarget::IntoFolder;
            parsed.Folder = *value;
            // A relative folder is joined to the working folder: "out" given in /home/u becomes
            // /home/u/out. Without a working folder it stays relative.
            if (parsed.Folder.front() != '/' && !workingFolder.empty()) {
                parsed.Folder = workingFolder + "/" + parsed.Folder;
            }
            haveTarget = true;
        } else if (parsed.Name.empty() && arg.rfind("--", 0) != 0) {
            parsed.Name = arg;
        } else {
            return std::nullopt;
        }
    }
    // The job name and --item are required, and --dry-run together with --json is bad usage.
    if (parsed.Name.empty() || !haveItem || (parsed.DryRun && parsed.Json)) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<ItemRestoreRequest> ResolveItemRestore(const JobRecord& job,
                                                     const ItemRestoreArguments& arguments,
                                                     const Clock& clock) {
    const std::optional<std::string> item = ItemOf(job, arguments.Path);
    if (!item) {
        return std::nullopt;
    }
    const std::vector<JobBackup> backups = ListJobBackups(job, clock);
    std::optional<JobBackup> backup;
    if (!arguments.From) {
        // The newest backup that holds the item: the newest backup of its newest version.
        const std::vector<ItemVersion> versions = ItemVersions(backups, *item);
        if (versions.empty()) {
            Say("備份專案「" + job.Name + "」的備份中沒有「" + *item + "」");
            return std::nullopt;
        }
        backup = versions.front().Until;
    } else {
        // --from is first matched as a backup name. Failing that, it is read as a date and time,
        // and the newest backup at or before that moment is taken.
        backup = FindBackupByName(backups, *arguments.From);
        if (!backup) {
            if (const std::optional<DateTime> moment = ParseNextRunText(*arguments.From)) {
                backup = NewestBackupAtOrBefore(backups, *moment);
            }
        }
        if (!backup) {
            Say("備份專案「" + job.Name + "」沒有「" + *arguments.From + "」這個備份");
            return std::nullopt;
        }
        // A backup found by name or by date may still lack the item, so it is checked on its own
        // before it is used.
        if (ItemVersions({*backup}, *item).empty()) {
            Say("備份 " + backup->Name + " 中沒有「" + *item + "」");
            return std::nullopt;
        }
    }
    return ItemRestoreRequest{*item, *backup, arguments.Target, arguments.Folder};
}

}  // namespace tessivar::cli
