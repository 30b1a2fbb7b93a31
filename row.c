int f(char *out, const int *pp)
{
	g(out);
	g(pp)
	(void)pp;
	g(out)
	(void)out;
	return g(out);
}
