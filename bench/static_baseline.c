/* The start-up benchmark's baseline: a static program that only returns 0. */
int main(void)
{
	return 0;
}
