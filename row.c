int f(struct list *l)
{
	struct item *i;
	if (l)
		for_each_list_item(i, l)
			if (i->x)
				return 1;
	return 0;
}
