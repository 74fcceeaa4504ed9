// Faults of the environment for the file modules: full devices, a disk that
// fills up, directories, FIFOs, unreadable and unwritable files, a file
// that changes between the two passes of text_to_bits. Each ends in the
// module's own clear error (or, where the file can serve, a correct
// result), with nothing leaked, no file open, no output and no partial file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/module_calls.h"

namespace {

using namespace stand_in;
using module_calls::read_file;
using module_calls::temp_dir;
using module_calls::write_file;

std::string path_of(const std::string& name) { return temp_dir() + "/env_" + name; }

// What a row of a table expects: the module's identifier (reason part), or
// an empty reason for a successful call.
void expect_outcome(const Outcome& o, const std::string& module, const std::string& reason) {
    EXPECT_TRUE(o.clean()) << "stray " << o.stray_arrays << " blocks " << o.blocks_leaked
                           << " files " << o.files_leaked << " heap " << o.heap_leaked;
    if (reason.empty()) {
        EXPECT_FALSE(o.failed) << o.identifier << ": " << o.message;
        return;
    }
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.identifier, module + ":" + reason) << o.message;
    EXPECT_TRUE(o.no_outputs());
}

// Runs fn where file permissions apply: as root (who reads and writes mode
// 000 files) in a child process that has dropped to an unprivileged user.
// Returns fn's result, or -1 when the child could not run it.
int without_privileges(const std::function<int()>& fn) {
    if (geteuid() != 0) return fn();
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int code = -1;
        if (setgid(65534) == 0 && setuid(65534) == 0) code = fn();
        _exit(code < 0 ? 255 : code);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    int code = WEXITSTATUS(status);
    return code == 255 ? -1 : code;
}

// A folder that an unprivileged user can enter, for files whose
// permissions are the point.
struct PublicFolder {
    std::string path;
    PublicFolder() {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/snp_env_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path = buf.data();
        chmod(path.c_str(), 0755);
    }
    ~PublicFolder() { std::filesystem::remove_all(path); }
};

// Encodes an outcome as a small exit code for without_privileges.
int outcome_code(const Outcome& o, const std::string& want_id) {
    if (!o.clean()) return 1;
    if (!o.failed) return 2;
    if (o.identifier != want_id) return 3;
    if (!o.no_outputs()) return 4;
    return 0;
}

// A FIFO that a reader thread drains, as a program reading the output
// would; opened for reading before the writer arrives.
struct DrainedFifo {
    std::string path;
    std::string got;
    std::thread reader;
    explicit DrainedFifo(const std::string& p) : path(p) {
        std::remove(path.c_str());
        if (mkfifo(path.c_str(), 0600) != 0) return;
        int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // Closed by the test, not the thread: the call's count of open
        // files must not see it go.
        fd_ = fd;
        std::atomic<bool> started{false};
        reader = std::thread([this, fd, &started] {
            started = true;
            char buf[4096];
            // Until the writer has come and gone (or, should it never come,
            // for some seconds).
            bool seen_writer = false;
            for (int idle = 0; idle < 5000;) {
                ssize_t n = read(fd, buf, sizeof buf);
                if (n > 0) {
                    got.append(buf, static_cast<size_t>(n));
                    seen_writer = true;
                } else if (n == 0 && seen_writer) {
                    break;
                } else if (n == 0) {
                    usleep(1000);
                    ++idle;
                } else if (errno != EINTR) {
                    break;
                }
            }
        });
        // A sanitizer's start-up of the thread may open files of its own.
        while (!started) std::this_thread::yield();
        usleep(20000);
    }
    ~DrainedFifo() {
        if (reader.joinable()) reader.join();
        if (fd_ >= 0) close(fd_);
        std::remove(path.c_str());
    }
    int fd_ = -1;
};

Outcome dump(const mxArray* m, const std::string& path, const char* format = "%g ") {
    Array name = text(path), fmt = text(format);
    return call(mex_text_dump, 0, {m, name.get(), fmt.get()});
}

TEST(EnvironmentFaults, TextDumpDevicesAndSpecialFiles) {
    Array small = real(2, 2, {1, 3, 2, 4});
    Array big = real(300, 1000, std::vector<double>(300000, 0.125));
    const std::string dir = path_of("folder");
    mkdir(dir.c_str(), 0700);
    const std::string fifo = path_of("fifo");
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string what, path;
        const mxArray* m;
        std::string reason;
    } cases[] = {
        {"full device", "/dev/full", small.get(), "writeFailed"},
        {"full device, many blocks", "/dev/full", big.get(), "writeFailed"},
        {"null device", "/dev/null", big.get(), ""},
        {"directory", dir, small.get(), "cannotOpen"},
        // Would wait for a reader for ever if opened as usual.
        {"FIFO without a reader", fifo, small.get(), "cannotOpen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_outcome(dump(c.m, c.path), "text_dump", c.reason);
    }
    {
        // With a reader, a FIFO is written like a file.
        DrainedFifo drained(path_of("drained"));
        Outcome o = dump(small.get(), drained.path);
        expect_outcome(o, "text_dump", "");
        if (drained.reader.joinable()) drained.reader.join();
        EXPECT_EQ(drained.got, "1 2 \n3 4 \n");
    }
    std::remove(fifo.c_str());
    rmdir(dir.c_str());
}

// A folder's entries (symbolic links as "-> where"), each with its bytes,
// so that a failed call can be shown to have left a folder as it was.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> seen;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink()) {
            seen[name] = "-> " + std::filesystem::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            std::string bytes = read_file(e.path().string());
            // A long file by its length and a checksum, to keep messages short.
            if (bytes.size() > 64)
                bytes = std::to_string(bytes.size()) + " bytes, hash " +
                        std::to_string(std::hash<std::string>{}(bytes));
            seen[name] = bytes;
        } else {
            seen[name] = "(other)";
        }
    }
    return seen;
}

// A disk that fills up part-way through (a file size limit stands in for
// it): the error is reported and the old file is left as it was, with no
// new file beside it.
TEST(EnvironmentFaults, TextDumpDiskFillsUp) {
    PublicFolder folder;
    const std::string path = folder.path + "/filling.txt";
    Array big = real(300, 1000, std::vector<double>(300000, 0.125));
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    for (bool existing : {true, false}) {
        for (rlim_t limit : {rlim_t{0}, rlim_t{1000}, rlim_t{(1 << 20) + 17}}) {
            SCOPED_TRACE(std::to_string(limit) + (existing ? ", existing file" : ", new file"));
            std::remove(path.c_str());
            if (existing) write_file(path, "keep\n");
            const auto before = snapshot(folder.path);
            struct rlimit small = saved;
            small.rlim_cur = limit;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            Outcome o = dump(big.get(), path);
            setrlimit(RLIMIT_FSIZE, &saved);
            expect_outcome(o, "text_dump", "writeFailed");
            EXPECT_EQ(snapshot(folder.path), before);
        }
    }
    sigaction(SIGXFSZ, &previous, nullptr);
}

// A real full disk: a 64 KiB tmpfs mounted in a private mount namespace of
// a child process (needs the right to mount; else skipped).
TEST(EnvironmentFaults, TextDumpOnAFullFileSystem) {
    PublicFolder folder;
    const std::string mount_point = folder.path + "/small";
    mkdir(mount_point.c_str(), 0700);
    Array big = real(300, 1000, std::vector<double>(300000, 0.125));
    Array small = real(2, 2, {1, 3, 2, 4});
    pid_t pid = fork();
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(100);
        const std::string path = mount_point + "/old.txt";
        const std::string old(20000, '7');
        write_file(path, old);
        int code = 0;
        Outcome o = dump(big.get(), path);
        if (!o.clean() || !o.failed || o.identifier != "text_dump:writeFailed") code = 1;
        else if (o.message != "cannot write file: the disk is full\n") code = 2;
        else if (read_file(path) != old) code = 3;
        else if (snapshot(mount_point).size() != 1) code = 4;  // nothing left beside it
        // Room for a small table: it replaces the old file.
        else if (dump(small.get(), path).failed || read_file(path) != "1 2 \n3 4 \n") code = 5;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: outcome, 2: message, 3: old file changed, "
                                         "4: a file left beside it, 5: small table";
    rmdir(mount_point.c_str());
}

// What text_dump replaces, and what it leaves: a regular file as a whole
// through any links to it; a hard-linked file's other name keeps the old
// content; a dangling link creates its target. After a successful call the
// folder holds exactly the expected entries; after a failed one (the disk
// full, or an interrupt part-way) exactly what it held before.
TEST(EnvironmentFaults, TextDumpReplacesTheFileWhole) {
    PublicFolder folder;
    const std::string& d = folder.path;
    const std::string now = "1 2 \n3 4 \n";
    const std::string old = "old\n";
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::string name;                           // written, in the folder
        std::map<std::string, std::string> after;  // the folder after success
    } cases[] = {
        {"new file", [] {}, "new.txt", {{"new.txt", now}}},
        {"existing file", [&] { write_file(d + "/a.txt", old); }, "a.txt", {{"a.txt", now}}},
        {"symbolic link",
         [&] {
             write_file(d + "/target.txt", old);
             symlink("target.txt", (d + "/link.txt").c_str());
         },
         "link.txt",
         {{"target.txt", now}, {"link.txt", "-> target.txt"}}},
        {"chain of links into a subfolder",
         [&] {
             mkdir((d + "/sub").c_str(), 0755);
             write_file(d + "/sub/t.txt", old);
             symlink("sub/t.txt", (d + "/inner").c_str());
             symlink((d + "/inner").c_str(), (d + "/outer").c_str());
         },
         "outer",
         {{"sub", "(other)"}, {"inner", "-> sub/t.txt"}, {"outer", "-> " + d + "/inner"}}},
        {"hard link",
         [&] {
             write_file(d + "/one.txt", old);
             link((d + "/one.txt").c_str(), (d + "/two.txt").c_str());
         },
         "one.txt",
         {{"one.txt", now}, {"two.txt", old}}},
        {"dangling link", [&] { symlink("made.txt", (d + "/dangling").c_str()); }, "dangling",
         {{"made.txt", now}, {"dangling", "-> made.txt"}}},
    };
    Array m = real(2, 2, {1, 3, 2, 4});
    Array big = real(300, 1000, std::vector<double>(300000, 0.125));
    Array huge = real(3000, 1500, std::vector<double>(4500000, 1.0));
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    auto reset = [&](const Case& c) {
        for (const auto& e : std::filesystem::directory_iterator(d)) std::filesystem::remove_all(e.path());
        c.setup();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset(c);
        expect_outcome(dump(m.get(), d + "/" + c.name), "text_dump", "");
        EXPECT_EQ(snapshot(d), c.after);
        if (std::string(c.what) == "chain of links into a subfolder") {
            EXPECT_EQ(read_file(d + "/sub/t.txt"), now);
        }

        reset(c);
        auto before = snapshot(d);
        struct rlimit limited = saved;
        limited.rlim_cur = 5000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        Outcome full = dump(big.get(), d + "/" + c.name);
        setrlimit(RLIMIT_FSIZE, &saved);
        expect_outcome(full, "text_dump", "writeFailed");
        EXPECT_EQ(snapshot(d), before);

        // At once, and, for a file and a link, part-way (the second look
        // comes after 2^22 values).
        const bool part_way = c.name == "a.txt" || c.name == "link.txt";
        for (long long polls : {0LL, 1LL}) {
            if (polls == 1 && !part_way) continue;
            reset(c);
            before = snapshot(d);
            interrupt_after(polls);
            Outcome stopped = dump(huge.get(), d + "/" + c.name);
            interrupt_after(-1);
            expect_outcome(stopped, "text_dump", "interrupted");
            EXPECT_EQ(snapshot(d), before);
        }
    }
    sigaction(SIGXFSZ, &previous, nullptr);
}

// The replaced file keeps the old one's mode, whatever the umask; a new
// file gets the mode fopen would give it.
TEST(EnvironmentFaults, TextDumpKeepsTheMode) {
    PublicFolder folder;
    const std::string path = folder.path + "/moded.txt";
    Array m = real(1, 1, {1});
    const mode_t mask = umask(022);
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}, mode_t{0444}}) {
        SCOPED_TRACE(mode);
        write_file(path, "old\n");
        chmod(path.c_str(), mode);
        Outcome o = dump(m.get(), path);
        // Root may write a read-only file, as fopen lets it.
        expect_outcome(o, "text_dump", "");
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(read_file(path), "1 \n");
        std::remove(path.c_str());
    }
    Outcome fresh = dump(m.get(), path);
    expect_outcome(fresh, "text_dump", "");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    umask(mask);
}

// A file that may not be written (as root, checked as an unprivileged user).
TEST(EnvironmentFaults, TextDumpUnwritableFile) {
    PublicFolder folder;
    const std::string path = folder.path + "/read_only.txt";
    write_file(path, "keep\n");
    chmod(path.c_str(), 0444);
    Array m = real(1, 2, {1, 2});
    int code = without_privileges([&] {
        return outcome_code(dump(m.get(), path), "text_dump:cannotOpen");
    });
    if (code < 0) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read_file(path), "keep\n");
    // A file that may be written in a folder that takes no new file is
    // written in place.
    const std::string open_file = folder.path + "/writable.txt";
    write_file(open_file, "old\n");
    chmod(open_file.c_str(), 0666);
    code = without_privileges([&] {
        Outcome o = dump(m.get(), open_file);
        return o.clean() && !o.failed ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read_file(open_file), "1 2 \n");
}

Outcome slice(const std::string& path) {
    Array name = text(path), rows = row({1, 2}), cols = row({1});
    return call(mex_text_slice, 1, {name.get(), rows.get(), cols.get()});
}

Outcome to_bits(const std::string& path) {
    Array name = text(path);
    return call(mex_text_to_bits, 3, {name.get()});
}

// text_to_bits on the file at path, with change made at the call's second
// host allocation (after the copy of the file name, before the results).
Outcome to_bits_changed(const std::string& path, const std::function<void()>& change) {
    Array name = text(path);
    // Held by one reference: the action then fits in the function object,
    // whose release inside the call would otherwise count as heap freed.
    at_host_allocation(1, [&change] { change(); });
    Outcome o = call(mex_text_to_bits, 3, {name.get()});
    at_host_allocation(-1, nullptr);
    return o;
}

// The two readers on what is not a regular file: refused at once (a FIFO
// would otherwise wait for a writer for ever, a device be read without
// end or twice), and a file that opens but cannot be read.
TEST(EnvironmentFaults, ReadersOnSpecialFiles) {
    const std::string dir = path_of("reader_folder");
    mkdir(dir.c_str(), 0700);
    const std::string fifo = path_of("reader_fifo");
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct stat st;
    // Opens as a regular file of size 0; reading it fails (EIO).
    const bool have_mem = stat("/proc/self/mem", &st) == 0 && S_ISREG(st.st_mode);
    struct Case {
        std::string what, path, reason;
    };
    std::vector<Case> cases = {
        {"directory", dir, "cannotOpen"},
        {"FIFO without a writer", fifo, "cannotOpen"},
        {"null device", "/dev/null", "cannotOpen"},
        {"endless device", "/dev/zero", "cannotOpen"},
        {"empty name", "", "cannotOpen"},
    };
    if (have_mem) cases.push_back({"read error", "/proc/self/mem", "readError"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_outcome(slice(c.path), "text_slice", c.reason);
        expect_outcome(to_bits(c.path), "text_to_bits", c.reason);
    }
    {
        // A FIFO that a writer holds open is refused just the same, and the
        // writer is left alone.
        int w = -1;
        int r = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (r >= 0) w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(w, 0);
        ASSERT_EQ(write(w, "1 0\n", 4), 4);
        expect_outcome(slice(fifo), "text_slice", "cannotOpen");
        expect_outcome(to_bits(fifo), "text_to_bits", "cannotOpen");
        char buf[8];
        EXPECT_EQ(read(r, buf, sizeof buf), 4);
        close(w);
        close(r);
    }
    std::remove(fifo.c_str());
    rmdir(dir.c_str());
}

// A file without read permission (as root, checked as an unprivileged user).
TEST(EnvironmentFaults, ReadersOnUnreadableFile) {
    PublicFolder folder;
    const std::string path = folder.path + "/unreadable.txt";
    write_file(path, "1 0\n0 1\n");
    chmod(path.c_str(), 0);
    int code = without_privileges([&] {
        int a = outcome_code(slice(path), "text_slice:cannotOpen");
        int b = outcome_code(to_bits(path), "text_to_bits:cannotOpen");
        return a != 0 ? a : b != 0 ? 10 + b : 0;
    });
    if (code < 0) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(code, 0);
}

// text_to_bits counts the rows, creates its results, then reads the rows
// again; here the file changes just before the results are created (its
// second host allocation, after the copy of the file name).
TEST(EnvironmentFaults, TextToBitsFileChangesBetweenPasses) {
    const std::string path = path_of("changing.txt");
    const std::string other = path_of("changing_other.txt");
    const std::string table = "# t\n1 0 1\n0 1 1\n";
    struct Case {
        std::string what;
        std::function<void()> change;
        std::string reason;
    } cases[] = {
        {"truncated to a row fewer", [&] { write_file(path, "# t\n1 0 1\n"); }, "fileChanged"},
        {"truncated inside a row", [&] { write_file(path, "# t\n1 0 1\n0 1"); }, "fileChanged"},
        {"emptied", [&] { write_file(path, ""); }, "fileChanged"},
        // The file is closed between the passes (the packed matrix is made
        // while nothing of the file is held): its name must still name the
        // file counted.
        {"removed", [&] { std::remove(path.c_str()); }, "fileChanged"},
        {"replaced by another file",
         [&] {
             write_file(other, "1\n");
             std::rename(other.c_str(), path.c_str());
         },
         "fileChanged"},
        {"replaced by a copy of itself",
         [&] {
             // (The text written out: a capture of three would put the
             // action on the heap, which the call's heap count would see.)
             write_file(other, "# t\n1 0 1\n0 1 1\n");
             std::rename(other.c_str(), path.c_str());
         },
         "fileChanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path, table);
        Outcome o = to_bits_changed(path, c.change);
        expect_outcome(o, "text_to_bits", c.reason);
        if (!o.failed) {
            EXPECT_EQ(bytes(o[0]), (std::vector<uint8_t>{5, 6}));
            EXPECT_EQ(doubles(o[1])[0], 2.0);
            EXPECT_EQ(doubles(o[2])[0], 3.0);
        }
    }
    std::remove(path.c_str());
    std::remove(other.c_str());
}

}  // namespace

namespace {

// The file's modification time set well in the past, so that any later
// write gives it another one whatever the clock's granularity.
void age(const std::string& path) {
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), old, 0);
}

// A writer process that rewrites the file in place: same length, other
// bytes; with restore_time, it sets the modification time back afterwards.
void rewrite_in_place(const std::string& path, const std::string& bytes, bool restore_time) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(path.c_str(), O_WRONLY);
        struct stat st;
        bool ok = fd >= 0 && fstat(fd, &st) == 0 &&
                  pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
        if (ok && restore_time) {
            struct timespec t[2] = {st.st_atim, st.st_mtim};
            ok = futimens(fd, t) == 0;
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

// A rewrite of the same length between the two passes: the sizes agree, but
// the file's change stamps do not.
TEST(EnvironmentFaults, TextToBitsSameLengthRewriteBetweenPasses) {
    const std::string path = path_of("rewritten.txt");
    const std::string second = path_of("rewritten_link.txt");
    const std::string table = "# t\n1 0 1\n0 1 1\n";
    const std::string other = "# t\n0 1 0\n1 0 0\n";
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string reason;
    } cases[] = {
        {"untouched", [] {}, ""},
        {"rewritten in place", [&] { rewrite_in_place(path, other, false); }, "fileChanged"},
        {"rewritten, modification time set back",
         [&] { rewrite_in_place(path, other, true); }, "fileChanged"},
        // A new status time with a link added could hide such a rewrite.
        {"rewritten, time set back, a hard link added",
         [&] {
             link(path.c_str(), second.c_str());
             rewrite_in_place(path, other, true);
         },
         "fileChanged"},
        {"a hard link added", [&] { link(path.c_str(), second.c_str()); }, "fileChanged"},
        // Fewer links and nothing else: the bytes are as they were.
        {"another name removed", [&] { std::remove(second.c_str()); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(second.c_str());
        write_file(path, table);
        if (std::string(c.what) == "another name removed") link(path.c_str(), second.c_str());
        age(path);
        Outcome o = to_bits_changed(path, c.change);
        expect_outcome(o, "text_to_bits", c.reason);
        if (!o.failed) {
            EXPECT_EQ(bytes(o[0]), (std::vector<uint8_t>{5, 6}));
        }
    }
    std::remove(path.c_str());
    std::remove(second.c_str());
}

// A reader that takes a little and closes its end: the write fails with
// the cause named, and no SIGPIPE ends the process (its action here is the
// default, which would).
TEST(EnvironmentFaults, TextDumpReaderClosesThePipe) {
    const std::string fifo = path_of("closed_pipe");
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct sigaction dfl = {}, old = {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, &old);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        char c = fd >= 0 ? 1 : 0;
        if (write(ready[1], &c, 1) != 1) _exit(1);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        char buf[4096];
        for (ssize_t n = 0; n <= 0;) n = read(fd, buf, sizeof buf);  // a first block
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 1);
    std::vector<double> many(400000, 0.125);
    Array big = real(400, 1000, many);
    Outcome o = dump(big.get(), fifo, "%.17g ");
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    close(ready[1]);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "a SIGPIPE was left pending";
    sigaction(SIGPIPE, &old, nullptr);
    expect_outcome(o, "text_dump", "writeFailed");
    EXPECT_EQ(o.message, "cannot write file: the reader closed the pipe\n");
    std::remove(fifo.c_str());
}

// A pending interrupt ends each file module with its own identifier, and
// the call leaves nothing: no output, no array, no block, no open file, and
// no file written by text_dump (an existing one stays as it was).
TEST(EnvironmentFaults, FileModulesInterrupted) {
    const std::string numbers = path_of("interrupt_numbers.txt");
    const std::string out = path_of("interrupt_out.txt");
    write_file(numbers, "1 0 1\n0 1 1\n");
    Array in_name = text(numbers), out_name = text(out), rows = row({1, 2}), cols = row({1, 3});
    Array m = real(2, 2, {1, 2, 3, 4}), format = text("%g ");
    struct Case {
        const char* module;
        stand_in::Entry entry;
        int nlhs;
        std::vector<const mxArray*> in;
    } cases[] = {
        {"text_slice", mex_text_slice, 1, {in_name.get(), rows.get(), cols.get()}},
        {"text_to_bits", mex_text_to_bits, 3, {in_name.get()}},
        {"text_dump", mex_text_dump, 0, {m.get(), out_name.get(), format.get()}},
    };
    for (const auto& c : cases) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(std::string(c.module) + (existing ? ", existing output" : ""));
            std::remove(out.c_str());
            if (existing) write_file(out, "keep\n");
            interrupt_after(0);
            Outcome o = call(c.entry, c.nlhs, c.in);
            interrupt_after(-1);
            expect_outcome(o, c.module, "interrupted");
            bool exists = false;
            const std::string left = read_file(out, &exists);
            EXPECT_EQ(exists, existing);
            if (exists) {
                EXPECT_EQ(left, "keep\n");
            }
            // Not armed: the same call succeeds.
            Outcome again = call(c.entry, c.nlhs, c.in);
            EXPECT_FALSE(again.failed) << again.message;
        }
    }
    std::remove(numbers.c_str());
    std::remove(out.c_str());
}
