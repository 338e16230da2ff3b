import pytest

from harness import Desktop, Driver, NotificationServer, SniWatcher


@pytest.fixture
def desktop():
    d = Desktop()
    yield d
    d.close()


@pytest.fixture
def start_app(desktop):
    """Starts the app through the driver (again and again if need be), each start ready in its
    main window; closes every one at the end."""
    drivers = []

    def start(**kwargs) -> Driver:
        driver = Driver(desktop, **kwargs)
        drivers.append(driver)
        driver.wait_ready("main")
        return driver

    yield start
    for driver in drivers:
        driver.close()


@pytest.fixture
def app(start_app):
    return start_app()


@pytest.fixture
def watcher(desktop):
    """The fake tray host, on the bus before the app starts when asked for first."""
    w = SniWatcher(desktop)
    yield w
    w.stop()


@pytest.fixture
def notifications(desktop):
    server = NotificationServer(desktop)
    yield server
    server.stop()
