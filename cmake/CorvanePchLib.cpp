// Gives this source file one external symbol, an int at zero.
int corvanePchAnchor = 0;
