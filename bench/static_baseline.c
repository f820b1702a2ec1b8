/* The start-up benchmark's baseline: a program that only returns 0, linked
 * statically (the baseline) and dynamically (the floor of loading libc). */
int main(void)
{
	return 0;
}
