int f(int n)
{
	if (n)
		grow(n + 1)
	else
		n = 1;
	return n;
}
