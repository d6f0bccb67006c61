// Runs a command where every ptrace call fails with the error given, as under
// qemu-user (ENOSYS) or where a container's seccomp policy forbids tracing
// (EPERM):
//
//   bez_ptrace ENOSYS|EPERM COMMAND [ARGUMENT...]
//
// The filter, which the command and all it starts inherit, looks at the call's
// number for this machine's own calls alone: gdb and the programs it traces
// make no others. Where no seccomp filter can be set, as under qemu-user
// itself, it says so and ends with status 77, which the tests take for a skip.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "ENOSYS") != 0 && std::strcmp(argv[1], "EPERM") != 0)) {
        std::fprintf(stderr, "usage: bez_ptrace ENOSYS|EPERM COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const unsigned blad = std::strcmp(argv[1], "ENOSYS") == 0 ? ENOSYS : EPERM;
    sock_filter filtr[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ptrace, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | blad),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(sizeof filtr / sizeof filtr[0]), filtr};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::printf("Not checked: no seccomp filter can be set here: %s\n", std::strerror(errno));
        return 77;
    }
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    return 127;
}
