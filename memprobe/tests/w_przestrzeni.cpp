// Runs memprobe in a pid namespace of its own, as a program that starts
// another in a container may:
//
//   w_przestrzeni            memprobe, the namespace's first process, in a
//                            process group of its own there
//   w_przestrzeni pierwszy   memprobe, the namespace's first process, in this
//                            program's group, as unshare -pf runs it
//
// The terminal's foreground group, in the namespace outside, has no number
// inside it, so the program sees none; in this program's group, it sees no
// number for its own group either. It ends when this ends. Where no pid namespace can be made, it
// says so and ends with status 77, which the tests take for a skip.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const bool pierwszy = argc > 1 && std::strcmp(argv[1], "pierwszy") == 0;
    // Without the privilege for a pid namespace, a user namespace gives it.
    if (unshare(CLONE_NEWPID) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) {
        std::printf("Not checked: no pid namespace can be made here: %s\n", std::strerror(errno));
        return 77;
    }
    const pid_t program = fork();
    if (program < 0) {
        std::perror("fork");
        return 1;
    }
    if (program == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!pierwszy)
            setpgid(0, 0);
        execl(MEMPROBE_PATH, MEMPROBE_PATH, static_cast<char*>(nullptr));
        std::perror(MEMPROBE_PATH);
        _exit(127);
    }
    int stan = 0;
    waitpid(program, &stan, 0);
    // Once the namespace's first process has ended, no process can start in
    // it, as the sanitizer's leak check would at a normal exit.
    _exit(WIFEXITED(stan) ? WEXITSTATUS(stan) : 1);
}
