#include "support/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/diagnostics.h"
#include "support/memory.h"
#include "support/text.h"

// True for an absolute name without empty, "." or ".." components and
// without a separator at its end: the form absolutize_name gives.
static bool is_normal_form(const char* name) {
    for (const char* p = name; *p; p++) {
        if (!is_separator(*p)) continue;
        const char* component = p + 1;
        size_t length = strcspn(component, "/\\");
        if (length == 0 || strncmp(component, ".", length) == 0 ||
            strncmp(component, "..", length) == 0)
            return false;
    }
    return true;
}

const char* read_working_dir() {
    // PWD keeps the name the user reached the directory by (through a
    // symbolic link, say); trust it only when it is that very directory, and
    // written in the normal form every other name is compared in.
    const char* pwd = getenv("PWD");
    struct stat named, current;
    if (pwd && pwd[0] == '/' && stat(pwd, &named) == 0 && stat(".", &current) == 0 &&
        named.st_dev == current.st_dev && named.st_ino == current.st_ino) {
        if (is_normal_form(pwd)) return pwd;
    }
    for (size_t size = 513;; size *= 2) {
        char* buffer = static_cast<char*>(alloc_or_exit(size));
        if (getcwd(buffer, size)) return buffer;
        int error = errno;
        free(buffer);
        if (error != ERANGE) {
            errno = error;
            return nullptr;
        }
    }
}

const char* get_working_dir() {
    static const char* cached_name = nullptr;
    static int cached_error = 0;
    if (cached_name) return cached_name;
    if (cached_error) {
        errno = cached_error;
        return nullptr;
    }
    cached_name = read_working_dir();
    if (!cached_name) cached_error = errno;
    return cached_name;
}

// The base of relative names and of short names.
static const char* working_dir = "";

void set_working_directory(const char* directory) { working_dir = directory; }

const char* working_directory() { return working_dir; }

static bool has_drive_prefix(const char* name) { return name[0] != '\0' && name[1] == ':'; }

bool is_absolute_name(const char* name) {
    return is_separator(name[0]) || (has_drive_prefix(name) && is_separator(name[2]));
}

// Base and name joined into one text, before normalisation.
static std::string join_name(const char* base, const char* name) {
    if (!is_absolute_name(name)) return std::string(base) + "/" + name;
    // A name without a drive takes the drive of the base; a base without a
    // drive (as on this system) puts nothing in front of it.
    if (is_separator(name[0]) && has_drive_prefix(base)) return std::string(base, 2) + name;
    return name;
}

char* absolutize_name(const char* base, const char* name) {
    if (!base) base = working_dir;
    std::string joined = join_name(base, name);
    const char* text = joined.c_str();
    std::string result;
    if (*text) result += *text++;
    while (*text) {
        char c = *text;
        bool after_separator = !result.empty() && is_separator(result.back());
        if (is_separator(c) && after_separator) {
            text++;
        } else if (c == '.' && after_separator) {
            if (text[1] == '\0') break;
            if (is_separator(text[1])) {
                text += 2;
            } else if (text[1] == '.' && (text[2] == '\0' || is_separator(text[2]))) {
                text += text[2] ? 3 : 2;
                // Drop the last component: back from before the final separator
                // to the one in front of it.
                size_t cut = result.size() - 1;
                while (cut > 0 && !is_separator(result[cut - 1])) cut--;
                if (cut == 0) {
                    fatal("invalid file name: %s\n", name);
                }
                result.resize(cut);
            } else {
                result += c;
                text++;
            }
        } else {
            result += c;
            text++;
        }
    }
    if (!result.empty() && is_separator(result.back())) result.pop_back();
    return dup_string(result.c_str());
}

static int fold(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

size_t system_directory_length(const char* name) {
    const char* slash = strrchr(name, '/');
    return slash ? slash + 1 - name : 0;
}

const char* shorten_name(const char* name) {
    char* abs = absolutize_name(nullptr, name);
    size_t limit = strlen(name);
    const char* w = working_dir;
    const char* a = abs;
    while (*w && fold(*w) == fold(*a)) {
        w++;
        a++;
    }
    if (*w == '\0') {
        if (*a == '\0') {
            free(abs);
            return ".";
        }
        if (is_separator(*a)) return a + 1;
    }
    size_t count = 0;
    if (*a) {
        // Back to just after the last separator the two names share.
        const char* after = w;
        while (after > working_dir && !is_separator(after[-1])) after--;
        if (after == working_dir) {
            free(abs);
            return name;
        }
        a -= w - after;
        w = after;
        count = 1;
    }
    for (const char* p = w; *p; p++) count += is_separator(*p);
    size_t tail_length = strlen(a);
    std::string shortened;
    for (size_t i = 0; i < count; i++) shortened += "../";
    shortened += a;
    free(abs);
    if (3 * count + tail_length >= limit) return name;
    if (!shortened.empty() && is_separator(shortened.back())) shortened.pop_back();
    return dup_string(shortened.c_str());
}

std::string program_directory() {
    // Linux names the executable of every process in /proc; the link holds
    // the real file, so a program started through a symbolic link still
    // finds the files installed beside the real one.
    std::string target(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size()) return "";
    target.resize(length);
    size_t slash = target.rfind('/');
    if (slash == std::string::npos) return "";
    return target.substr(0, slash == 0 ? 1 : slash);
}
