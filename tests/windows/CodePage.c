/* Prints the ANSI code page of a program started as the launcher is (GetACP),
 * so that a test under Wine can check that the locale it set took effect. */
#include <stdio.h>
#include <windows.h>

int main(void)
{
    printf("%u\n", GetACP());
    return 0;
}
