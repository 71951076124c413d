MAIN "Closing text"
END "Ready\nGo"
/* expect:
Ready
Go
*/
