END "Line\n"
/* expect:
Line

*/
