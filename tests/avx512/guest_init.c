// The first process of the emulated machine (run_in_bochs.sh): mounts what a
// program expects, runs the command in /run.args (one word a line; leading
// NAME=VALUE lines are its environment), prints its exit status on the
// serial console and switches the emulator off through the BIOS's shutdown
// port. Built static, so the guest needs nothing else for it.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/io.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

enum { kMaxWords = 256 };

static void power_off(void) {
    // The console is a serial line: let the kernel send all it holds first.
    fflush(stdout);
    tcdrain(1);
    sleep(1);
    sync();
    // Bochs quits when "Shutdown" is written to this port.
    if (ioperm(0x8900, 1, 1) == 0) {
        const char* s = "Shutdown";
        for (const char* p = s; *p; ++p) outb((unsigned char)*p, 0x8900);
    }
    reboot(RB_POWER_OFF);
    for (;;) pause();
}

int main(void) {
    mkdir("/dev", 0755);
    mkdir("/proc", 0755);
    mkdir("/sys", 0755);
    mkdir("/tmp", 01777);  // the root is already in memory and writable
    mount("devtmpfs", "/dev", "devtmpfs", 0, NULL);
    mount("proc", "/proc", "proc", 0, NULL);
    mount("sysfs", "/sys", "sysfs", 0, NULL);
    int tty = open("/dev/ttyS0", O_RDWR | O_NOCTTY);
    if (tty >= 0) {
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(tty, 2);
        if (tty > 2) close(tty);
    }

    static char buf[1 << 16];
    static char* words[kMaxWords + 1];
    static char* env[kMaxWords + 2];
    FILE* f = fopen("/run.args", "r");
    size_t len = f ? fread(buf, 1, sizeof buf - 1, f) : 0;
    if (f) fclose(f);
    buf[len] = '\0';
    int nw = 0, ne = 0, in_env = 1;
    env[ne++] = "PATH=/bin:/usr/bin";
    for (char* line = strtok(buf, "\n"); line && nw < kMaxWords && ne < kMaxWords; line = strtok(NULL, "\n")) {
        if (in_env && strchr(line, '=') && line[0] != '/') {
            env[ne++] = line;
        } else {
            in_env = 0;
            words[nw++] = line;
        }
    }
    words[nw] = NULL;
    env[ne] = NULL;
    if (nw == 0) {
        printf("bochs-run: no command\n");
        power_off();
    }

    printf("bochs-run: start\n");
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        chdir("/tmp");
        execve(words[0], words, env);
        printf("bochs-run: cannot run %s: %s\n", words[0], strerror(errno));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        printf("bochs-run: exit %d\n", WEXITSTATUS(status));
    else
        printf("bochs-run: signal %d\n", WIFSIGNALED(status) ? WTERMSIG(status) : -1);
    fflush(stdout);
    power_off();
    return 0;
}
